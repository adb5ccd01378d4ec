// SPDX-License-Identifier: MIT
#pragma once

#include "CommandSupport.h"

#include "engine/resize/FolderLock.h"
#include "platform/Preferences.h"
#include "rename/BatchRenameService.h"
#include "workflows/FileItem.h"
#include "workflows/StoredFileList.h"

#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace kv::bench {

// The notes of kvengine rename's moves, kept as the rename tool keeps its list's (StoredFileList, NotedRenames): the
// run's list in a store of its own, each step of a move noted before it is made (the parking name of a change of
// letter case included), and once the move is made, that it is. A run that is killed leaves its notes, one that ends
// keeps those of the files it left parked (neither their move nor the way back could be made), and the next run
// settles every file they speak of before it lists its own inputs. A file is taken for parked only because a note
// says this program put it there: a person's own file under a name like a parking name is never touched. Runs take
// turns on the store, so a run never settles a file another is moving.
class RenameNotes {
public:
    // The store in "Kestrovane/kvengine" in the user's data folder, held for as long as this lives (waiting while
    // another run holds it, which standard error says once when it must). When it cannot be made or held,
    // nothing is noted or settled, and standard error says why.
    RenameNotes();
    ~RenameNotes();
    RenameNotes(const RenameNotes&) = delete;
    RenameNotes& operator=(const RenameNotes&) = delete;

    // A file a killed run had on the move, settled.
    struct Settled {
        StoredFileList::NotedMove move;
        bool wasParked = false; // it was found under the parking name its note gives
        bool atOldName = false; // it is back at (or never left) `move.from`, to be renamed as any other
        FileOutcome outcome;    // where it now is, or why it could go nowhere
    };
    // Settles every move the last run noted and did not finish, as the rename tool settles its list at a start.
    // A file that could go nowhere and is still parked stays noted, for the next run to try again.
    QList<Settled> settleKilledRun();

    // The run's own list, every entry still to be moved; noted before the first move.
    void begin(const QList<FileItem>& files);
    // Moves `file` (an entry given to begin) to `target` as BatchRenameService::renameFile does, noting each step
    // first and, once it is made, that it is; returns where the file now lives. Any thread; throws RenameError.
    QString rename(const BatchRenameService& service, const FileItem& file, const QString& target) const;
    // Every move ended: only the notes of files left parked stay, for the next run to settle.
    void end();

private:
    // Stores `files` as the list, each with the notes of its moves.
    void store(const QList<FileItem>& files);

    std::optional<FolderLock> m_lock;
    std::unique_ptr<SettingsPreferences> m_preferences;
    std::unique_ptr<StoredFileList> m_list;
    QList<FileItem> m_stillParked;         // left parked by an earlier run and settled nowhere
    mutable std::mutex m_mutex;            // guards m_leftParked
    mutable QList<FileItem> m_leftParked;  // left parked by a move of this run that failed
};

} // namespace kv::bench
