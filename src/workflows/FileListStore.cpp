// SPDX-License-Identifier: MIT
#include "workflows/FileListStore.h"

#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/UserFiles.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

using log::Marker;

FileListStore::FileListStore(Preferences& preferences, QString key, QObject* parent)
    : FileListStore(preferences, std::move(key), Diagnostics::Debug, parent) {}

FileListStore::FileListStore(Preferences& preferences, QString key, Diagnostics diagnostics, QObject* parent)
    : QObject(parent), m_diagnostics(diagnostics), m_stored(preferences, std::move(key)) {}

qsizetype FileListStore::indexOf(const QUuid& id) const {
    return m_rows.value(id, -1);
}

std::optional<FileItem> FileListStore::item(const QUuid& id) const {
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_items[index];
}

void FileListStore::append(FileItem item) {
    const int row = int(m_items.size());
    Q_EMIT aboutToAppend(row);
    if (!m_rows.contains(item.id))
        m_rows.insert(item.id, row);
    m_stored.appended(item);
    m_items.append(std::move(item));
    Q_EMIT appended(row);
    Q_EMIT changed();
}

bool FileListStore::update(const QUuid& id, const std::function<void(FileItem&)>& change) {
    const qsizetype index = indexOf(id);
    if (index < 0)
        return false;
    change(m_items[index]);
    m_stored.changed(index, m_items[index]);
    Q_EMIT itemChanged(int(index));
    Q_EMIT changed();
    return true;
}

void FileListStore::replaceAll(QList<FileItem> items) { resetTo(std::move(items), true); }

void FileListStore::resetTo(QList<FileItem> items, bool entriesChanged) {
    Q_EMIT aboutToReset();
    m_items = std::move(items);
    m_rows.clear();
    m_rows.reserve(m_items.size());
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (!m_rows.contains(m_items[row].id))
            m_rows.insert(m_items[row].id, row);
    }
    if (entriesChanged)
        m_stored.replaced(m_items);
    Q_EMIT reset();
    Q_EMIT changed();
}

void FileListStore::save() {
    m_stored.save(m_items);
    if (debugLines())
        log::debug(Marker::Success, "saveFiles", QStringLiteral("saved %1 file(s)").arg(m_items.size()));
}

StoredFileList::Reading FileListStore::readStored() {
    StoredFileList::Reading reading = m_stored.read();
    if (reading.found == StoredFileList::Found::Nothing) {
        if (debugLines())
            log::debug(Marker::Step, "loadFiles", QStringLiteral("no saved files found"));
        return {};
    }
    if (reading.found == StoredFileList::Found::Unreadable) {
        // Kept aside, or left as it is when it cannot be opened; the tool starts with an empty list.
        const QString& reason = reading.problem;
        if (debugLines())
            log::debug(Marker::Failure, "loadFiles", QStringLiteral("failed to decode files: ") + reason);
        else
            log::line(QStringLiteral("Failed to decode files: ") + reason);
        return {};
    }
    if (debugLines())
        log::debug(Marker::Success, "loadFiles", QStringLiteral("loaded %1 file(s)").arg(reading.items.size()));
    return reading;
}

QList<FileItem> FileListStore::load() { return readStored().items; }

bool FileListStore::validateRestored(const FileItem& item) const {
    // A FIFO, socket or device put in the file's place is gone as far as the list goes: its job would wait on it.
    if (userfiles::isRegularFile(item.path) || (userfiles::exists(item.path) && QFileInfo(item.path).isDir()))
        return true;
    if (debugLines())
        log::debug(Marker::Skipped, "validateRestoredFile",
                   QStringLiteral("file no longer exists: %1 at %2").arg(item.name, item.path));
    return false;
}

namespace {

bool isPending(const FileItem& item) { return item.status.kind() == ProcessingStatus::Kind::Pending; }

bool isEmptyFolder(const QString& path) {
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Whether the job that noted this replace got as far as the replace: the path holds the very bytes its result
// held. A file saved there since, or the original still there (whatever its mode or times now), runs again. A
// note of an earlier version says only that something took the path, which may be a save: it runs again, at
// worst compressing its own result once more, rather than count a file done that never was.
bool wasReplaced(const StoredFileList::Replacement& replacement) {
    return !replacement.result.isEmpty() && userfiles::holds(replacement.destination, replacement.result);
}

// Marks a pending entry completed when the notes of its job show it got its work done before the process
// stopped: it made every output (and the one it names is still there), or it replaced its file. An entry whose
// outputs are gone, or whose job stopped before its replace, stays pending and runs again.
bool foundDone(FileItem& item, const StoredFileList::Reading& stored) {
    const auto finished = stored.finished.constFind(item.id);
    if (finished != stored.finished.cend() && finished->outputPath && userfiles::exists(*finished->outputPath)) {
        item.status = ProcessingStatus::completed();
        item.outputSize = finished->outputSize;
        item.outputPath = finished->outputPath;
        return true;
    }
    const auto replacement = stored.replacements.constFind(item.id);
    if (replacement != stored.replacements.cend() && wasReplaced(*replacement)) {
        item.status = ProcessingStatus::completed();
        item.outputPath = replacement->destination;
        item.outputSize = userfiles::regularFileSize(replacement->destination).value_or(0);
        return true;
    }
    return false;
}

} // namespace

FileListStore::Restored FileListStore::restore(const std::function<void(FileItem&)>& refreshPending) {
    const StoredFileList::Reading stored = readStored();
    Restored restored;
    restored.storedCount = stored.items.size();
    if (stored.items.isEmpty())
        return restored;
    // How many entries' jobs noted each set folder: a folder only about to be created is one entry's only when
    // no other entry noted it (two jobs of one set name both note it before one of them makes it).
    QHash<QString, int> notedBy;
    for (const auto& note : stored.setFolders)
        ++notedBy[note.folder];
    QList<FileItem> kept;
    for (FileItem item : stored.items) {
        if (item.status.kind() == ProcessingStatus::Kind::Processing)
            item.status = ProcessingStatus::pending();
        if (isPending(item) && foundDone(item, stored)) {
            ++restored.foundDone;
            if (debugLines())
                log::debug(Marker::Success, "restoreFiles",
                           QStringLiteral("done before the last stop: %1 at %2")
                               .arg(item.name, item.outputPath.value_or(QString())));
        } else if (isPending(item) && !item.outputPath) {
            // Stopped while making a set in a folder of its own: its next run finishes that folder's set. A folder
            // it was only about to create is taken while empty (what its creation left), never one with files.
            const auto note = stored.setFolders.constFind(item.id);
            if (note != stored.setFolders.cend() && QFileInfo(note->folder).isDir()
                && (note->claimed || (isEmptyFolder(note->folder) && notedBy.value(note->folder) == 1)))
                item.outputPath = note->folder;
        }
        if (isPending(item)) {
            const int crashes = stored.crashesInARow.value(item.id);
            if (crashes >= 2) {
                item.status = ProcessingStatus::failed(L("error_stopped_twice_while_working").arg(item.name));
                ++restored.failedForCrashes;
                log::debug(Marker::Failure, "restoreFiles",
                           QStringLiteral("under way at %1 crashes of the process in a row, not run again: %2")
                               .arg(crashes)
                               .arg(item.path));
            } else if (crashes == 1) {
                restored.underWayAtACrash.insert(item.id);
            }
        }
        const bool pending = item.status.kind() == ProcessingStatus::Kind::Pending;
        if (pending && refreshPending)
            refreshPending(item);
        if (!validateRestored(item))
            continue;
        if (pending)
            restored.pending.append(item);
        kept.append(std::move(item));
    }
    replaceAll(kept);
    if (debugLines())
        log::debug(Marker::Success, "restoreFiles",
                   QStringLiteral("restored %1 file(s), %2 pending").arg(kept.size()).arg(restored.pending.size()));
    return restored;
}

void FileListStore::removeNonExistent(const std::function<bool(const FileItem&)>& keep) {
    const qsizetype before = m_items.size();
    QList<FileItem> remaining;
    for (const FileItem& item : std::as_const(m_items)) {
        if (keep && keep(item)) {
            remaining.append(item);
            continue;
        }
        if (!userfiles::exists(item.path))
            continue;
        if (item.status.kind() == ProcessingStatus::Kind::Completed && item.outputPath
            && !userfiles::exists(*item.outputPath))
            continue;
        remaining.append(item);
    }
    // The same entries, when none was dropped: the stored list stays as it is.
    resetTo(remaining, remaining.size() != before);
    if (remaining.size() != before) {
        log::debug(Marker::Skipped, "removeNonExistentFiles",
                   QStringLiteral("removed %1 non-existent file(s)").arg(before - remaining.size()));
        save();
    }
}

} // namespace kv
