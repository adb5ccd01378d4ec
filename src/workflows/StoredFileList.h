// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ListJournal.h"
#include "workflows/FileItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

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
// The owner tells it each change to its list (replaced, appended, changed) and then calls save with the list.
class StoredFileList {
public:
    StoredFileList(Preferences& preferences, QString key);
    ~StoredFileList();
    StoredFileList(const StoredFileList&) = delete;
    StoredFileList& operator=(const StoredFileList&) = delete;

    enum class Found { Nothing, Unreadable, List };
    struct Reading {
        Found found = Found::Nothing;
        QList<FileItem> items;
    };
    // The stored list. One that cannot be read is removed (Found::Unreadable).
    Reading read();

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
    std::unique_ptr<ListJournal> m_journal;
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
