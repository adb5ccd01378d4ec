// SPDX-License-Identifier: MIT
#pragma once

#include "workflows/FileItem.h"
#include "workflows/StoredFileList.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace kv {

class Preferences;

// The ordered list of entries one image tool works on, and its stored form under the tool's key. Entries are
// found by id, so a job that waited can find its entry again (or learn that it is gone). Signals tell a table
// adapter exactly which rows changed. Main thread only.
class FileListStore : public QObject {
    Q_OBJECT
public:
    // Which lines the store prints: the "[DEBUG]" lines of every save, load and restore, or only failures
    // ("Failed to decode files: ...") and the pruning line.
    enum class Diagnostics { Debug, Quiet };

    // What restoring found: how many entries were stored, and the kept pending entries that need a job.
    struct Restored {
        qsizetype storedCount = 0;
        QList<FileItem> pending;
        // Entries stored as pending that the notes of their jobs showed done.
        qsizetype foundDone = 0;
        // Pending entries whose work was under way when the process crashed: should one of them have crashed it,
        // it is best run alone.
        QSet<QUuid> underWayAtACrash;
        // Pending entries failed instead of run, their work having been under way at two crashes in a row.
        qsizetype failedForCrashes = 0;
    };

    FileListStore(Preferences& preferences, QString key, QObject* parent = nullptr);
    FileListStore(Preferences& preferences, QString key, Diagnostics diagnostics, QObject* parent = nullptr);

    const QList<FileItem>& items() const { return m_items; }
    // The row of the entry with this id; -1 when it is gone.
    qsizetype indexOf(const QUuid& id) const;
    std::optional<FileItem> item(const QUuid& id) const;

    void append(FileItem item);
    // Changes the entry with this id in place; false (and nothing happens) when it is gone.
    bool update(const QUuid& id, const std::function<void(FileItem&)>& change);
    void replaceAll(QList<FileItem> items);

    // Stores what changed in the list since it was last stored ("saveFiles"): about one entry per finished job,
    // however long the list (StoredFileList.h).
    void save();
    // The stored list ("loadFiles"); an unreadable one is removed and reads as empty.
    QList<FileItem> load();
    // Loads the stored list and keeps the entries whose file still exists ("restoreFiles"); an entry cut short
    // while processing comes back pending, and `refreshPending` may adjust each pending entry before it is
    // kept. An entry whose job had made its outputs (and they are still there), or had already replaced its
    // file, when the process stopped comes back completed with them, so it is not processed twice. An entry whose
    // work was under way when the process crashed twice in a row comes back failed
    // (error_stopped_twice_while_working), so that no file can crash the tool at every start; kills and quits count
    // nothing. The list is not saved here.
    Restored restore(const std::function<void(FileItem&)>& refreshPending = {});
    // Drops entries whose file is gone, and completed entries whose output is gone ("removeNonExistentFiles").
    // Entries for which `keep` holds stay whatever is on disk.
    void removeNonExistent(const std::function<bool(const FileItem&)>& keep = {});

    // What a job of the entry `id` notes from its worker: before it replaces `replaces`, if it does, and once it
    // has made its outputs (StoredFileList.h).
    StoredFileList::JobNotes jobNotes(const QUuid& id, const std::optional<QString>& replaces) const {
        return m_stored.jobNotes(id, replaces);
    }

    // Bytes written to the list's store so far: what saving costs.
    qint64 bytesWritten() const { return m_stored.bytesWritten(); }

Q_SIGNALS:
    void aboutToAppend(int row);
    void appended(int row);
    void itemChanged(int row);
    void aboutToReset();
    void reset();
    // After any of the above.
    void changed();

private:
    // The stored list, its reading printed; an unreadable one is removed and reads as empty.
    StoredFileList::Reading readStored();
    bool validateRestored(const FileItem& item) const;
    // Tells observers the list was reset; `stored` says whether the entries changed for the stored list too.
    void resetTo(QList<FileItem> items, bool entriesChanged);

    bool debugLines() const { return m_diagnostics == Diagnostics::Debug; }

    Diagnostics m_diagnostics = Diagnostics::Debug;
    QList<FileItem> m_items;
    QHash<QUuid, qsizetype> m_rows;   // each id's row (the first, should a stored list repeat an id)
    StoredFileList m_stored;
};

} // namespace kv
