// SPDX-License-Identifier: MIT
#include "rename/NotedRenames.h"

#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "rename/NativePath.h"

#include <sys/stat.h>

namespace kv {
namespace {

QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

} // namespace

QString NotedRenames::rename(const BatchRenameService& service, const StoredFileList::JobNotes& notes,
                             const QString& source, const QString& target) {
    return service.renameFile(source, target,
                              [&notes, &source](const QString& destination) { notes.beforeMove(source, destination); });
}

NotedRenames::Settled NotedRenames::settle(FileItem& entry, const StoredFileList::NotedMove& move,
                                           const FileMoveCalls& calls) {
    // A note for another name than the entry's is not about its file as listed.
    if (move.from != entry.path || move.from == move.to)
        return Settled::NotMoved;
    const QByteArray from = pathBytes(move.from);
    const QByteArray to = pathBytes(move.to);
    struct stat old {};
    struct stat moved {};
    const bool atOld = calls.lookUp(from.constData(), &old) == 0;
    const bool atNew = calls.lookUp(to.constData(), &moved) == 0;
    if (atOld && atNew) {
        // Two names that each find a file: two links to it, another file at the new name, or (where look-ups
        // ignore letter case) one file found under two spellings. The spellings the folder lists tell.
        const int oldListed = calls.listed(from.constData());
        const int newListed = calls.listed(to.constData());
        if (newListed != 1 || oldListed == -1)
            return Settled::NotMoved; // at its old spelling, or no telling: left as it is
        if (oldListed == 1) {
            if (old.st_dev != moved.st_dev || old.st_ino != moved.st_ino)
                return Settled::NotMoved; // the new name belongs to another file
            if (calls.unlink(from.constData()) != 0)
                return Settled::NotMoved;
        }
    } else if (atOld) {
        return Settled::NotMoved;
    } else {
        // Parked between the two steps of a change of letter case: it takes its new name, else its old one.
        const QString parked = BatchRenameService::stepAsideName(move.from, move.to);
        struct stat st {};
        if (calls.lookUp(pathBytes(parked).constData(), &st) == 0) {
            for (const QString& name : {move.to, move.from}) {
                try {
                    moveWithoutReplacing(parked, name, calls);
                } catch (const PlatformError&) {
                    continue;
                }
                if (name == move.from)
                    return Settled::NotMoved;
                markRenamed(entry, move.to);
                return Settled::Moved;
            }
        }
        if (!atNew) {
            entry.status = ProcessingStatus::failed(
                L("error_rename_cut_short").arg(shownName(nameOf(move.from)), shownName(nameOf(move.to))));
            return Settled::Lost;
        }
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
