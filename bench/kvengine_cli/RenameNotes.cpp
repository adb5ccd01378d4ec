// SPDX-License-Identifier: MIT
#include "RenameNotes.h"

#include "platform/Error.h"
#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "rename/NotedRenames.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <sys/stat.h>

namespace kv::bench {
namespace {

// The store lives under the user's generic data location, in "Kestrovane/kvengine"; the lock,
// rename.conf and its file list all sit in this one folder.
QString storeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kestrovane/kvengine");
}

// lstat does not follow links, so a dangling symbolic link at `path` still counts as present; any
// lstat failure, not only a missing file, reads as absent.
bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(pathBytes(path).constData(), &st) == 0;
}

} // namespace

RenameNotes::RenameNotes() {
    const QString folder = storeFolder();
    try {
        // If making the folder or taking the lock throws, m_list stays null; every other member
        // then checks it and neither notes nor settles, while renames still go ahead.
        if (!QDir().mkpath(folder))
            throw PlatformError(QStringLiteral("Cannot make the folder \"%1\"").arg(folder));
        // Standard error is flushed inside the callback so that the waiting message shows while
        // this run is blocked on the other.
        m_lock.emplace(folder, [&folder] {
            std::fprintf(stderr, "kvengine: waiting for another kvengine rename run to finish (%s)\n",
                         pathBytes(folder).constData());
            std::fflush(stderr);
        });
    } catch (const PlatformError& error) {
        std::fprintf(stderr, "kvengine rename: renaming without notes: %s\n", qPrintable(error.message()));
        return;
    }
    // The preferences and the list are made only once the lock is held, so rename.conf is never
    // read while another run is writing it.
    m_preferences = std::make_unique<SettingsPreferences>(folder + QStringLiteral("/rename.conf"));
    m_list = std::make_unique<StoredFileList>(*m_preferences, QStringLiteral("rename_files_list"));
}

RenameNotes::~RenameNotes() = default;

QList<RenameNotes::Settled> RenameNotes::settleKilledRun() {
    QList<Settled> settled;
    if (!m_list)
        return settled;
    const StoredFileList::Reading reading = m_list->read();
    // The item is taken by copy because it goes into NotedRenames::settle; asNoted keeps it as it
    // was noted, for storing it again.
    for (FileItem item : reading.items) {
        const auto move = reading.moves.constFind(item.id);
        // A move noted as made is done with; its parking name may hold a person's file by now.
        if (move == reading.moves.cend() || reading.finished.contains(item.id))
            continue;
        Settled entry;
        entry.move = *move;
        // Tested before settling, because settling may move the file away from its parking name.
        entry.wasParked = !move->parkedAt.isEmpty() && exists(move->parkedAt);
        const FileItem asNoted = item;
        switch (NotedRenames::settle(item, *move, m_list->jobNotes(item.id, std::nullopt))) {
        case NotedRenames::Settled::NotMoved:
            entry.atOldName = true;
            entry.outcome = {true, {move->from}, std::nullopt, std::nullopt};
            break;
        case NotedRenames::Settled::Moved: entry.outcome = {true, {item.path}, std::nullopt, std::nullopt}; break;
        case NotedRenames::Settled::Lost:
            entry.outcome = {false, {}, std::nullopt, item.status.errorMessage()};
            // Only a lost file that still sits under its parking name is kept. Since begin and end
            // rewrite the whole list, any entry not in m_stillParked is dropped from the notes.
            if (entry.wasParked && exists(move->parkedAt))
                m_stillParked.append(asNoted);
            break;
        }
        settled.append(entry);
    }
    return settled;
}

void RenameNotes::store(const QList<FileItem>& files) {
    if (!m_list)
        return;
    // The list is replaced and then saved, so the store holds exactly `files` with their notes.
    m_list->replaced(files);
    m_list->save(files);
}

// Earlier stuck entries come first, ahead of this run's list, so they stay noted while this run
// moves its own files.
void RenameNotes::begin(const QList<FileItem>& files) { store(m_stillParked + files); }

QString RenameNotes::rename(const BatchRenameService& service, const FileItem& file, const QString& target) const {
    // Without a store, the notes are empty and the move is made without being noted.
    const StoredFileList::JobNotes notes = m_list ? m_list->jobNotes(file.id, std::nullopt) : StoredFileList::JobNotes();
    try {
        const QString location = NotedRenames::rename(service, notes, file.path, target);
        // Marking the move finished with its location makes a later settleKilledRun skip this
        // file.
        notes.finished(std::nullopt, location);
        return location;
    } catch (const Error&) {
        // Still at its name: nothing to settle. A file left parked stays noted, for the next run to settle.
        if (exists(file.path)) {
            // The file is still at its old path, so the move is closed with no location and
            // nothing is left for a later run to settle.
            notes.finished(std::nullopt, std::nullopt);
        } else {
            // rename is const and runs from any thread, so additions to m_leftParked go through
            // m_mutex.
            const std::lock_guard lock(m_mutex);
            m_leftParked.append(file);
        }
        throw;
    }
}

void RenameNotes::end() {
    const std::lock_guard lock(m_mutex);
    // The list is rewritten to hold only the files still parked, which drops this run's finished
    // entries from the store.
    store(m_stillParked + m_leftParked);
}

} // namespace kv::bench
