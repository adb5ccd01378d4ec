// SPDX-License-Identifier: MIT
#include "rename/NotedRenames.h"

#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "rename/NativePath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace kv {
namespace {

// What holds the name, as the file system sees it (a dangling link counts); nothing when nothing does.
std::optional<struct stat> itemAt(const QString& path) {
    struct stat st {};
    if (::lstat(pathBytes(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

} // namespace

QString NotedRenames::rename(const BatchRenameService& service, const StoredFileList::JobNotes& notes,
                             const QString& source, const QString& target) {
    return service.renameFile(source, target,
                              [&notes, &source](const QString& destination) { notes.beforeMove(source, destination); });
}

NotedRenames::Settled NotedRenames::settle(FileItem& entry, const StoredFileList::NotedMove& move) {
    // A note for another name than the entry's is not about its file as listed.
    if (move.from != entry.path || move.from == move.to)
        return Settled::NotMoved;
    const std::optional<struct stat> old = itemAt(move.from);
    const std::optional<struct stat> moved = itemAt(move.to);
    if (old && moved) {
        const bool sameFile = old->st_dev == moved->st_dev && old->st_ino == moved->st_ino;
        // Otherwise the new name belongs to another file: this one was not moved.
        if (!sameFile || ::unlink(pathBytes(move.from).constData()) != 0)
            return Settled::NotMoved;
    } else if (old) {
        return Settled::NotMoved;
    } else if (!moved) {
        entry.status = ProcessingStatus::failed(
            L("error_rename_cut_short").arg(shownName(nameOf(move.from)), shownName(nameOf(move.to))));
        return Settled::Lost;
    }
    markRenamed(entry, move.to);
    return Settled::Moved;
}

void NotedRenames::markRenamed(FileItem& entry, const QString& location) {
    entry.name = nameOf(location);
    entry.path = location;
    entry.sourceURLPath = location;
    entry.status = ProcessingStatus::completed();
    entry.outputSize.reset();
    entry.outputPath.reset();
}

} // namespace kv
