// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ListJournal.h"
#include "workflows/FileItem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>

namespace kv {

class Preferences;

// A tool's file list as it is stored, kept up to date one change at a time in the list's own store
// (Preferences::listJournal): the whole list once, as the JSON array every list is stored as, then one record
// per entry appended or changed, written when the list is saved. When the records outweigh the whole list they
// are folded into a new whole list. So saving after a job costs about one entry, however long the list, and a
// process killed at any moment leaves the list as it was at one of its saves. A list that an earlier version
// kept as one value under the key in the preferences is taken over the first time it is read.
//
// A job that replaces a file (the user's original) cannot wait for the next save to say so: killed after the
// replace and before that save, the entry would read as pending and the file would be processed a second time.
// So such a job writes a note first, from its worker: the file it is about to replace and what is there now.
// A reader finds the notes of the entries still pending, and can tell by the file whether the replace happened.
//
// The owner tells it each change to its list (replaced, appended, changed) and then calls save with the list.
// Main thread only, except ReplacementNote::write.
class StoredFileList {
    struct Shared;

public:
    StoredFileList(Preferences& preferences, QString key);
    ~StoredFileList();
    StoredFileList(const StoredFileList&) = delete;
    StoredFileList& operator=(const StoredFileList&) = delete;

    // The file a pending entry's job was about to replace, and what was at its path then (a
    // userfiles::fingerprint; empty when nothing was).
    struct Replacement {
        QString destination;
        QByteArray before;
    };

    enum class Found { Nothing, Unreadable, List };
    struct Reading {
        Found found = Found::Nothing;
        QList<FileItem> items;
        // The notes of the entries stored as pending, by entry.
        QHash<QUuid, Replacement> replacements;
    };
    // The stored list. One that cannot be read is removed (Found::Unreadable).
    Reading read();

    // A job's note that it is about to replace a file; copied into the job, written on its worker.
    class ReplacementNote {
    public:
        ReplacementNote() = default;
        // Stores the note (and waits until it is on disk) before the job goes on to replace the file. Safe on
        // any thread, also once the list is gone. A note that cannot be written is reported on its line; the
        // job goes on, as it would have before notes were kept.
        void write() const;

    private:
        friend class StoredFileList;
        std::shared_ptr<Shared> m_shared;
        QUuid m_id;
        QString m_destination;
    };
    // The note for a job of the entry `id` that replaces `destination`.
    ReplacementNote replacementNote(const QUuid& id, const QString& destination) const;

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
    void saveWhole(const QList<FileItem>& items);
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
