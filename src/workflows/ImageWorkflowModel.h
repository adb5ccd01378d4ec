// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ProcessingTypes.h"
#include "platform/Quitting.h"
#include "workflows/FileItem.h"
#include "workflows/FileListStore.h"
#include "workflows/ImageFileFilter.h"
#include "workflows/Jobs.h"
#include "workflows/OutputFolderSetting.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kv {

class Preferences;

// What the compress, convert and resize tools share: the persisted file list, the output folder, the type
// test, adding files, pruning, and the job that runs one entry through a service on the job pool and writes
// the outcome back to the entry found again by id. Each tool says how it differs through its Profile and
// its own settings, entries and jobs. Lives on the main thread.
class ImageWorkflowModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<kv::FileItem> files READ files NOTIFY filesChanged)
    Q_PROPERTY(QString outputFolderPath READ outputFolderPath NOTIFY outputFolderChanged)

public:
    const QList<FileItem>& files() const { return m_list.items(); }
    // The list with row-level change signals, for table adapters.
    FileListStore& fileList() { return m_list; }
    // Empties the list and stores it (the clear-all action). Running jobs finish, and their results are dropped.
    virtual void clearFiles();
    // Removes the entries with these ids and stores the list, as clearFiles does for all of them; entries not
    // named (added since a clear-all was asked for, say) stay, with their jobs.
    void removeFiles(const QList<QUuid>& ids);

    const std::optional<QString>& outputFolder() const { return m_outputFolder; }
    QString outputFolderPath() const { return m_outputFolder.value_or(QString()); }
    // The folder the user picked, or none for the default folder; stored under the tool's folder key.
    void setOutputFolder(const std::optional<QString>& folder);

    // Appends an entry and starts a job for each supported, readable image among `paths`, then stores the
    // list. A file already listed is listed again. While restored entries run alone (startRestoredJobs), the
    // new entries wait until those have run.
    void addFiles(const QStringList& paths);
    bool isImageFile(const QString& path) const { return m_profile.filter.accepts(path); }
    // Drops entries whose file is gone, and completed entries whose output is gone.
    void removeNonExistentFiles() { m_list.removeNonExistent(); }
    void saveFiles() { m_list.save(); }
    QList<FileItem> loadFiles() { return m_list.load(); }

    // Whether a job of the entry with this id is waiting for a worker or running now.
    bool isJobRunning(const QUuid& id) const { return m_jobs.value(id).count > 0; }

Q_SIGNALS:
    void filesChanged();
    void outputFolderChanged();
    // A worker took the job of this entry; it shows processing from now on.
    void jobStarted(const QUuid& id);
    // A job's outcome has been handled (written to its entry, or dropped when the entry was gone).
    void jobFinished(const QUuid& id);

protected:
    // The fixed facts of one tool.
    struct Profile {
        QString filesListKey;
        QString outputFolderKey;
        ImageFileFilter filter;
        // Whether the "[DEBUG]" lines of adding, saving, loading, restoring and jobs are printed.
        bool debugLines = true;
        // Names used in the job's lines: "compressFile" and "compression" ("compression service returned").
        const char* jobFunction = "";
        QString serviceNoun;
    };

    ImageWorkflowModel(Preferences& preferences, Profile profile, QObject* parent);
    ~ImageWorkflowModel() override;

    Preferences& preferences() const { return m_preferences; }
    bool debugLines() const { return m_profile.debugLines; }
    // The quality stored under `key` when it is a number above 0, at most 100 (a larger one reads as 100);
    // anything else reads as none.
    std::optional<double> storedQuality(const QString& key) const;
    // Reads the stored output folder; part of each tool's settings loading.
    void loadOutputFolder();

    // The entry for a file that passed the type test and whose size was read. Prints the size line when the
    // tool prints its lines. The converter adds the formats.
    virtual FileItem makeEntry(const QString& path, std::int64_t size);
    // Starts the job of an entry that was just added (or restored, for tools that restart restored entries).
    virtual void startJob(const FileItem& item) = 0;
    // Starts the jobs of the pending entries a restore found. Those whose work was under way at a crash run
    // first and one at a time, so that if one of them crashes the process again, it alone counts that crash (and
    // fails at the next start) while the others go on.
    void startRestoredJobs(const FileListStore::Restored& restored);
    // Whether restored entries are still to run alone, or one of them runs: any other job waits until they are done.
    bool restoredRunAlone() const { return m_restoredRunning.has_value() || !m_restoredAlone.isEmpty(); }
    // The restored entries that ran alone are done with (after the entries that waited for them started).
    virtual void restoredAloneDone() {}

    // What a job that replaces a file (`replaces`) tells just before its result takes that place: noted, so
    // that a start after a kill knows its result from a file saved there since. Nothing when it replaces none.
    std::function<void(const QByteArray& result)> placingNote(const FileItem& item,
                                                              const std::optional<QString>& replaces) const {
        if (!replaces)
            return {};
        return [notes = m_list.jobNotes(item.id, replaces)](const QByteArray& result) { notes.beforePlacing(result); };
    }

    // The one job shape: finds the entry (when it is gone: its line, false, nothing else) and queues `work`
    // (values only) on the job pool; the entry shows pending while the job waits for a worker. When a worker
    // takes it, the entry is marked processing and `startLines` are printed; the outcome is written back to
    // the entry found again by id, then the list is stored. A job whose entry left the list before a worker
    // took it never runs. `done` runs after the outcome has been handled, also when the entry was gone.
    // The job notes in the stored list from its worker what a restart after a kill needs to know
    // (StoredFileList.h): that its work is under way; once it has made every output without a write cut short,
    // what it made, and else that it ended. A job that replaces a file (`replaces`: the path it puts its result
    // at in place of what is there) notes that through placingNote, just before it does.
    template <typename Work>
    bool runEntryJob(const FileItem& item, const std::optional<QString>& replaces, const QStringList& startLines,
                     Work work, std::function<void()> done = {}) {
        if (quitting::started())
            return false; // the entry stays as it is stored, and runs when the tool is next opened
        const std::shared_ptr<const JobTicket> ticket = beginJob(item);
        if (!ticket)
            return false;
        runQueuedJob(
            this, m_channel, ticket, [this, id = item.id, startLines] { markStarted(id, startLines); },
            [notes = m_list.jobNotes(item.id, replaces), work = std::move(work)]() mutable {
                notes.beforeWork();
                const quitting::RefusalWatch refusals;
                bool made = false;
                // Failed or stopped by a quit, also by a throw: an end that says nothing against the file.
                const auto noteEnd = qScopeGuard([&] {
                    if (!made)
                        notes.ended();
                });
                ProcessingResult result = work();
                if (result.success && !refusals.refused()) {
                    notes.finished(result.outputSize, result.outputPath);
                    made = true;
                }
                return result;
            },
            [this, id = item.id, name = item.name, done = std::move(done)](const JobOutcome<ProcessingResult>& outcome) {
                finishJob(id, name, outcome);
                if (done)
                    done();
            });
        return true;
    }

    FileListStore m_list;

private:
    // Counts the job and hands out the entry's ticket; none when the entry is gone.
    std::shared_ptr<const JobTicket> beginJob(const FileItem& item);
    void markStarted(const QUuid& id, const QStringList& startLines);
    // Withdraws the waiting jobs of entries that are no longer listed.
    void withdrawUnlisted();
    void finishJob(const QUuid& id, const QString& name, const JobOutcome<ProcessingResult>& outcome);
    // Starts the next restored entry that runs alone, or, when none is left, the other restored entries.
    void startNextRestored();
    bool stillWaits(const FileItem& item) const;

    Preferences& m_preferences;
    Profile m_profile;
    OutputFolderSetting m_outputFolderSetting;
    std::optional<QString> m_outputFolder;
    struct EntryJobs {
        int count = 0; // queued or running
        std::shared_ptr<JobTicket> ticket;
    };
    QHash<QUuid, EntryJobs> m_jobs;
    std::shared_ptr<JobChannel> m_channel;
    // Restored entries waiting for their jobs: those that run alone, the one of them running now; and the entries
    // that wait for them (the other restored entries, files added meanwhile).
    QList<FileItem> m_restoredAlone;
    std::optional<QUuid> m_restoredRunning;
    QList<FileItem> m_afterRestored;
};

} // namespace kv
