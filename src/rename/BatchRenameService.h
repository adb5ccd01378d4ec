// SPDX-License-Identifier: MIT
#pragma once

#include "rename/FileMoves.h"
#include "rename/RenameTypes.h"
#include "workflows/FileItem.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>

namespace kv {

// The rename tool's service: reads what templates need from a file, builds new names, and moves a file to its
// new name without ever replacing another item. It keeps no state besides its clock and its system calls,
// so one instance can be used from any number of threads at once. The two operations that touch files are
// virtual so that tests of the workflow model can substitute them.
class BatchRenameService {
public:
    using Clock = std::function<QDateTime()>;

    BatchRenameService();
    // For tests: "today" comes from `clock` instead of the system clock.
    explicit BatchRenameService(Clock clock);
    // For tests: the system calls of a move come from `moves` (a removable drive's failures, say).
    BatchRenameService(Clock clock, FileMoveCalls moves);
    virtual ~BatchRenameService();

    // ---- Metadata -------------------------------------------------------------------------------------------
    // Size, dates and (for images) pixel size of the item at `path`. Never throws; whatever cannot be read is
    // absent (or a size of 0). The result is always a value; the optional leaves room for readers that give up.
    virtual std::optional<ImageMetadata> extractMetadata(const QString& path) const;
    // A capture date text ("2024:06:01 14:30:00", "2024-06-01 14:30:00" or "2024:06:01") as a local time.
    static std::optional<QDateTime> parseExifDate(const QString& text);

    // ---- New names ------------------------------------------------------------------------------------------
    // The new file name of `item` at position `index` of its list; `metadata` may be null. Never empty.
    QString generateNewName(const FileItem& item, std::int64_t index, const RenameSettings& settings,
                            const ImageMetadata* metadata) const;
    // One name per item, in list order; each item's metadata is looked up by its id.
    QStringList generateNewNames(const QList<FileItem>& items, const RenameSettings& settings,
                                 const QHash<QUuid, ImageMetadata>& metadata) const;
    // Fills the placeholders of `templateText` (see the step table in the implementation).
    QString applyTemplate(const QString& templateText, const ImageMetadata* metadata, const RenameSettings& settings,
                          std::int64_t index, const QString& baseName, const QString& extension) const;
    // Makes a text usable as one file name: no "/" or ":", no control characters, no runs of "_", nothing
    // blank, "." or "_" at either end; "renamed" when nothing is left.
    static QString sanitizeFileName(const QString& text);
    // Every name whose text (under Unicode canonical equivalence, letter case counting) occurs more than once.
    // Each spelling that takes part is in the set, so an exact lookup of any of them finds it.
    static QSet<QString> findDuplicates(const QStringList& names);

    // ---- Renaming on disk -----------------------------------------------------------------------------------
    // One step of a move, told just before it is made: where the file is going and, while a change of letter
    // case parks it under a parking name between its two steps, that name (empty otherwise). The place to note
    // it, so that a process killed at any step can still tell where the file is.
    struct MoveStep {
        QString destination;
        QString parkedAt;
    };
    using BeforeMove = std::function<void(const MoveStep& step)>;
    // Moves the item at `source` to `target` (same folder) and answers where it now lives: `target`, or the
    // first free numbered variant when `target` is taken; `source` itself when nothing had to move (or a free
    // variant of it, when a change of letter case failed and another item took the old name meanwhile). Never
    // replaces an item. Throws RenameError; the file is then where it was, unless it could go nowhere from its
    // parking name, which the message then names.
    virtual QString renameFile(const QString& source, const QString& target, const BeforeMove& beforeMove = {}) const;
    // Why a new file name cannot be used as it stands (longer than the file systems take), in the words shown
    // beside it; empty when it can.
    static QString newNameProblem(const QString& fileName);
    // What renameFile checks of a new name before it touches anything: throws RenameError (InvalidFileName
    // for a name longer than the file systems take). A dry run checks the same.
    static void checkNewName(const QString& target);
    // The first free location for `target`: itself, then "base_1.ext" ... "base_9999.ext", else
    // "base_XXXXXXXX.ext" with eight random hexadecimal digits (untested). An item of any kind, a dangling
    // symbolic link included, makes a name taken.
    static QString uniqueURL(const QString& target);
    // Where a move to another spelling of the file's own name (a change of letter case on a file system that
    // ignores it, or where a second link holds the new spelling) parks the file between its two steps: beside it,
    // under a visible name that says what it holds, "kestrovane-renaming-" and the file's name
    // ("kestrovane-renaming-IMG_0001.JPG"); when an item holds that, the next of these, numbered
    // ("kestrovane-renaming(2)-IMG_0001.JPG" ...), and when every one is taken a random one. These depend on
    // the file's path alone. Whichever is taken is told (MoveStep) before the file goes there: only that note tells
    // a parked file from a person's own file of the same name.
    static QStringList parkingNames(const QString& source);
    // Moves a file parked at `parked` (its name being `knownAs`) to the first free variant of `target`, telling
    // each attempt first, as renameFile does when the new spelling is taken: for settling a move that a kill
    // cut short. Throws RenameError, whose message names `knownAs`.
    static QString unparkToFreeName(const QString& parked, const QString& knownAs, const QString& target,
                                    const FileMoveCalls& calls, const BeforeMove& beforeMove);

    // The last path component split by the last dot: ("IMG_4711", "JPG"); no extension for names that start
    // or end with their only dot.
    static std::pair<QString, QString> splitFileName(const QString& fileName);
    // Decimal file size for names: "2.3MB", "456KB", "ZeroKB".
    static QString compactByteCount(std::int64_t bytes);

private:
    QString generateNewName(const FileItem& item, std::int64_t index, const RenameSettings& settings,
                            const ImageMetadata* metadata, const QString& today) const;
    static QString fillTemplate(const QString& templateText, const ImageMetadata* metadata,
                                const RenameSettings& settings, std::int64_t index, const QString& baseName,
                                const QString& extension, const QString& today);
    QString todayText(DateFormat format) const;

    Clock m_clock;
    FileMoveCalls m_moves;
};

} // namespace kv
