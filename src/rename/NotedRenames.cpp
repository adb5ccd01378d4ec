// SPDX-License-Identifier: MIT
#include "rename/NotedRenames.h"

#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "rename/NativePath.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <sys/stat.h>

namespace kv {
namespace {

QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

bool sameItem(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The name a free variant was made from ("A.txt" for "A_1.txt" and "A_8F3C2B1D.txt"); the name itself when it
// is no variant.
QString unnumbered(const QString& path) {
    static const QRegularExpression variant(QStringLiteral("^(.*)_(?:[1-9][0-9]{0,3}|[0-9A-F]{8})$"));
    const auto [base, extension] = BatchRenameService::splitFileName(nameOf(path));
    const QRegularExpressionMatch match = variant.match(base);
    if (!match.hasMatch())
        return path;
    return path.left(path.size() - nameOf(path).size()) + match.captured(1)
           + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
}

// The hidden name an earlier version parked a file under between the two steps of a change of letter case, the
// same for the same two names: ".kv-rename-" and a digest of both paths.
QString hiddenParkingName(const QString& source, const QString& target) {
    const QByteArray names = pathBytes(source) + '\0' + pathBytes(target);
    const QByteArray digest = QCryptographicHash::hash(names, QCryptographicHash::Sha256).toHex().left(32);
    return source.left(source.size() - nameOf(source).size()) + QStringLiteral(".kv-rename-")
           + QString::fromLatin1(digest);
}

// Where the move's file may be parked: the name its note gives (a hidden one, in notes of earlier versions). An
// older version's note gives none: then the hidden name derived from the two names, and from the name a free
// variant was made from (that version noted the variant while the file was still parked under the name derived
// from the wanted one).
QStringList parkingNames(const StoredFileList::NotedMove& move) {
    if (!move.parkedAt.isEmpty())
        return {move.parkedAt};
    QStringList names{hiddenParkingName(move.from, move.to)};
    if (const QString wanted = unnumbered(move.to); wanted != move.to)
        names.append(hiddenParkingName(move.from, wanted));
    return names;
}

// Settles a file found parked at `parking` and nowhere else: it takes its new name, else its old one, else a
// free variant of the new one, as the move would have.
NotedRenames::Settled unpark(FileItem& entry, const StoredFileList::NotedMove& move, const QString& parking,
                             const StoredFileList::JobNotes& notes, const FileMoveCalls& calls) {
    // A new name that holds the same file is a second link it had (where case is kept, a file parks only for
    // such a link): taken, as the move found it.
    for (const QString& name : {move.to, move.from}) {
        try {
            moveWithoutReplacing(parking, name, calls);
        } catch (const PlatformError&) {
            continue;
        }
        if (name == move.from)
            return NotedRenames::Settled::NotMoved;
        NotedRenames::markRenamed(entry, move.to);
        return NotedRenames::Settled::Moved;
    }
    QString reason;
    try {
        const QString location = BatchRenameService::unparkToFreeName(
            parking, move.from, move.to, calls, [&](const BatchRenameService::MoveStep& step) {
                notes.beforeMove(move.from, step.destination, parking);
            });
        NotedRenames::markRenamed(entry, location);
        return NotedRenames::Settled::Moved;
    } catch (const RenameError& error) {
        reason = error.kind() == RenameError::Case::UnknownError ? error.detail() : error.message();
    }
    entry.status = ProcessingStatus::failed(L("error_rename_cut_short_parked")
                                                .arg(shownName(nameOf(move.from)), shownName(nameOf(move.to)),
                                                     reason, shownName(nameOf(parking))));
    return NotedRenames::Settled::Lost;
}

// Settles a move whose file is parked nowhere: at its old name, at its new name, or at neither.
NotedRenames::Settled settleUnparked(FileItem& entry, const StoredFileList::NotedMove& move,
                                     const FileMoveCalls& calls) {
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
            return NotedRenames::Settled::NotMoved; // at its old spelling, or no telling: left as it is
        if (oldListed == 1) {
            // A move by link and unlink cut short between the two, unless the move went through a parking name:
            // such a move never links the two names, so the new one is another link the file had.
            if (!move.parkedAt.isEmpty() || !sameItem(old, moved))
                return NotedRenames::Settled::NotMoved;
            if (calls.unlink(from.constData()) != 0)
                return NotedRenames::Settled::NotMoved;
        }
    } else if (atOld) {
        return NotedRenames::Settled::NotMoved;
    } else if (!atNew) {
        entry.status = ProcessingStatus::failed(
            L("error_rename_cut_short").arg(shownName(nameOf(move.from)), shownName(nameOf(move.to))));
        return NotedRenames::Settled::Lost;
    }
    NotedRenames::markRenamed(entry, move.to);
    return NotedRenames::Settled::Moved;
}

} // namespace

QString NotedRenames::rename(const BatchRenameService& service, const StoredFileList::JobNotes& notes,
                             const QString& source, const QString& target) {
    return service.renameFile(source, target, [&notes, &source](const BatchRenameService::MoveStep& step) {
        notes.beforeMove(source, step.destination, step.parkedAt);
    });
}

NotedRenames::Settled NotedRenames::settle(FileItem& entry, const StoredFileList::NotedMove& move,
                                           const StoredFileList::JobNotes& notes, const FileMoveCalls& calls) {
    // A note for another name than the entry's is not about its file as listed.
    if (move.from != entry.path || move.from == move.to)
        return Settled::NotMoved;
    struct stat old {};
    const bool atOld = calls.lookUp(pathBytes(move.from).constData(), &old) == 0;
    for (const QString& parking : parkingNames(move)) {
        struct stat parked {};
        if (calls.lookUp(pathBytes(parking).constData(), &parked) != 0)
            continue;
        if (atOld && sameItem(old, parked)) {
            // Stepped aside by a link, and the old name not yet removed: the old name holds it still.
            calls.unlink(pathBytes(parking).constData());
            break;
        }
        // A parking name derived for a note of an earlier version may hold an item left before this move. The
        // name a note gives was free when the file went there: it holds the file, and an item at the old name
        // came since.
        if (atOld && move.parkedAt.isEmpty())
            continue;
        return unpark(entry, move, parking, notes, calls);
    }
    return settleUnparked(entry, move, calls);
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
