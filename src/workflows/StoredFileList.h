// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ListJournal.h"
#include "workflows/FileItem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

namespace kv {

class Preferences;

// A tool's file list as it is stored, kept up to date one change at a time in the list's own store
// (Preferences::listJournal): the whole list once, as the JSON array every list is stored as, then one record
// per entry appended or changed, written when the list is saved. When the records outweigh the whole list they
// are folded into a new whole list. So saving after a job costs about one entry, however long the list, and a
// process killed at any moment leaves the list as it was at one of its saves. A list that an earlier version
// kept as one value under the key in the preferences is taken over the first time it is read.
//
// A job cannot wait for the next save to say what it did: killed after its work and before that save, the entry
// would read as pending and the file would be processed a second time (for a replaced original, the result
// processed again; for an image set, a second set beside the first). So a job writes notes from its worker:
// just before its result replaces a file (the user's original), the file and what the result holds; before moving
// a file to another name, both names; after its work made every output, what it made. A reader finds the notes of
// the entries still pending; the file system then says whether the result is in place (its very bytes, not
// merely some other file) and whether the outputs are still there. A job that writes a set into a folder of
// its own notes the folder first, so that running it again finishes that set rather than making another.
//
// A job also notes that its work is under way, in which run of the application (CrashRecord.h), and how many
// crashes in a row came while the entry's work was under way before. A process that dies leaves that note; the
// next reading counts one more crash when the run it names is recorded as crashed, and nothing when the run was
// killed, hung up, lost its display or its power. The job's own end (made its outputs, failed, stopped by a quit)
// takes its place, keeping the count, and an entry done with starts anew. So a file whose work crashes the
// process is known at the next start, and need not crash it for ever; an entry that was waiting its turn when a
// crash came was not under way then, and its note still names the run it last ran in.
//
// The owner tells it each change to its list (replaced, appended, changed) and then calls save with the list.
// Main thread only, except JobNotes.
class StoredFileList {
    struct Shared;

public:
    StoredFileList(Preferences& preferences, QString key);
    ~StoredFileList();
    StoredFileList(const StoredFileList&) = delete;
    StoredFileList& operator=(const StoredFileList&) = delete;

    // The file a pending entry's job was about to put its result at in place of what was there, and what that
    // result held (a userfiles::contentNote), noted just before it took the path. A note of an earlier version
    // held what was at the path before the job's work, by times, which cannot tell the result from a file saved
    // there since, nor from the original given another mode: its `result` is empty.
    struct Replacement {
        QString destination;
        QByteArray result;
    };
    // A folder a pending entry's job was about to create for its set (claimed false), or had claimed (true).
    struct SetFolder {
        QString folder;
        bool claimed = false;
    };
    // A move of a pending entry's file from one name to another in its folder, noted just before it was made.
    // A change of letter case that parks the file under a parking name between its two steps names that too.
    struct NotedMove {
        QString from;
        QString to;
        QString parkedAt; // empty for a move of one step
    };
    // What a pending entry's job made, noted once it had made all of it: as the entry takes it when done.
    struct Finished {
        std::optional<std::int64_t> outputSize;
        std::optional<QString> outputPath;
    };

    // Unreadable: a list is stored but could not be read. One that is damaged is kept aside (beside it, under
    // a name of its own); one that cannot be opened is left as it is and nothing is written over it. Either way
    // the person is told once (Preferences::tellAboutList).
    enum class Found { Nothing, Unreadable, List };
    struct Reading {
        Found found = Found::Nothing;
        // Why it could not be read (Unreadable), for the diagnostic line.
        QString problem;
        QList<FileItem> items;
        // The notes of the entries stored as pending, by entry.
        QHash<QUuid, Replacement> replacements;
        QHash<QUuid, Finished> finished;
        // The set folders pending entries' jobs were about to create, or had claimed and begun to write into.
        QHash<QUuid, SetFolder> setFolders;
        // The last move each pending entry's job was about to make.
        QHash<QUuid, NotedMove> moves;
        // The crashes of the process in a row while a pending entry's work was under way (none when none came).
        QHash<QUuid, int> crashesInARow;
    };
    // The stored list. A record that repeats an entry already listed is passed over, and records that outweigh
    // the list are folded into it here.
    Reading read();

    // The notes of one job of an entry; copied into the job, written on its worker. Safe on any thread, also
    // once the list is gone. A note that cannot be written is reported on its line; the job goes on, as it
    // would have before notes were kept.
    class JobNotes {
    public:
        JobNotes() = default;
        // Before the job's work: notes that it is under way in this run, so that a crash of the run before the
        // job ends counts one more against the entry.
        void beforeWork() const;
        // Just before the job's result takes the place of the file it replaces: the file and what the result
        // holds (`result`, a userfiles::contentNote), waiting until that is on disk. A start after a kill finds
        // the entry done only while that file holds exactly the result.
        void beforePlacing(const QByteArray& result) const;
        // The job ended without making its outputs (it failed, or a quit stopped it): its work is no longer under
        // way, and a crash from now on counts nothing against the entry; those counted before stand.
        void ended() const;
        // After the job made every output it meant to: notes what the entry takes when done. Call only when
        // nothing the job wrote was cut short.
        void finished(const std::optional<std::int64_t>& outputSize, const std::optional<QString>& outputPath) const;
        // Before the job creates a folder for its set of outputs (a resize set), and again once it claimed one and
        // before it writes there: notes the folder, so that the job, run again after a kill, makes its set in
        // that folder and not in another beside it.
        void setFolder(const QString& folder, bool claimed) const;
        // Before the job moves its file to another name (a rename), and before each step of that move: notes
        // both names and the parking name the file is under between two steps (if it is), and waits until
        // the note is on disk, so that a start after a kill finds the file under one of them.
        void beforeMove(const QString& from, const QString& to, const QString& parkedAt = {}) const;

    private:
        friend class StoredFileList;
        std::shared_ptr<Shared> m_shared;
        QUuid m_id;
        std::optional<QString> m_replaces;
        int m_crashesBefore = 0; // the crashes in a row while the entry's work was under way, before this run
    };
    // The notes of a job of the entry `id`; `replaces` is the file it puts its result at in place of what is
    // there, if any.
    JobNotes jobNotes(const QUuid& id, const std::optional<QString>& replaces) const;

    // The whole list changed (restored, cleared, pruned): the next save writes it whole.
    void replaced(const QList<FileItem>& items);
    void appended(const FileItem& item);
    void changed(qsizetype row, const FileItem& item);
    // Whether the stored list differs from the list as told.
    bool hasUnsaved() const { return m_wholeListDue || !m_pending.isEmpty(); }
    // Stores what changed since the last save; `items` is the list the changes were told for. A failure to
    // write prints its line and leaves the stored list as it was (the next save tries again).
    void save(const QList<FileItem>& items);

    // Bytes written to the store so far: what saving costs.
    qint64 bytesWritten() const;

private:
    // Stores notes of a job of the entry `id` (each in place of an earlier one of its kind) and, with `durable`,
    // waits until they are on disk. One that cannot be written goes with the next whole list; `what` names it on
    // the line that says so.
    static void writeNotes(Shared& shared, const QUuid& id, const QList<JournalRecord>& notes, bool durable,
                           const QString& what);
    void saveWhole(const QList<FileItem>& items);
    // Prints the message and tells the person.
    void tell(const QString& message) const;
    std::shared_ptr<Shared> m_shared; // the store, shared with the notes of running jobs
    Preferences& m_preferences;
    QString m_key;
    QList<QByteArray> m_encoded;       // each row's stored form
    QList<JournalRecord> m_pending;    // the changes since the last save
    qint64 m_pendingSize = 0;
    bool m_wholeListDue = true;        // the changes cannot be told as records: the next save writes the list
    qint64 m_wholeListSize = 0;        // bytes of the whole list last written
    qint64 m_changesSize = 0;          // bytes of the records after it
};

} // namespace kv
