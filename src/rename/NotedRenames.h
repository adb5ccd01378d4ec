// SPDX-License-Identifier: MIT
#pragma once

#include "rename/BatchRenameService.h"
#include "workflows/FileItem.h"
#include "workflows/StoredFileList.h"

#include <QString>

namespace kv {

// Renames that a kill cannot lose. Each step of a move of a listed entry's file is noted in the list's store
// before it is made, with both names and the parking name the file is under between two steps (a change of
// letter case); a start after a kill settles every noted move from what the disk shows, so the entry keeps its
// place in the list (and with it its sequence number) under the name its file has, and no file stays parked.
class NotedRenames {
public:
    // Moves `source` to `target` as BatchRenameService::renameFile does, noting each step first. Any thread.
    static QString rename(const BatchRenameService& service, const StoredFileList::JobNotes& notes,
                          const QString& source, const QString& target);

    // The entry once its file lives at `location`: completed, under the name and path it now has (its
    // identifier, and with it its metadata and its place in the list, unchanged).
    static void markRenamed(FileItem& entry, const QString& location);

    enum class Settled {
        NotMoved, // the file is at its old name: the entry stays as it is, to be renamed again
        Moved,    // the file is at its new name, or a free numbered variant of it: the entry is completed there
        Lost,     // the file is at no name the entry can take: the entry failed, saying where the file is if known
    };
    // Settles, from the disk, the entry whose job noted `move` before the process stopped, and updates the
    // entry to match. A move cut short between its steps is finished: a second name linked and the first not
    // yet removed (a drive without a no-replace rename), or a file parked between the two (a change of
    // letter case), which takes its new name, else its old one, else a free variant of the new one (noted in
    // `notes` before it moves). Where look-ups ignore case, both spellings find one file: the spelling its
    // folder lists is the one it has, and nothing is removed. `calls` as for renameFile.
    static Settled settle(FileItem& entry, const StoredFileList::NotedMove& move,
                          const StoredFileList::JobNotes& notes = {},
                          const FileMoveCalls& calls = FileMoveCalls::system());
};

} // namespace kv
