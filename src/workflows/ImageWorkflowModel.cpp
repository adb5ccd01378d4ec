// SPDX-License-Identifier: MIT
#include "workflows/ImageWorkflowModel.h"

#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Quitting.h"
#include "platform/StoredNumbers.h"
#include "platform/UserFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <utility>

namespace kv {

using log::Marker;

namespace {
QString yesNo(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

ImageWorkflowModel::ImageWorkflowModel(Preferences& preferences, Profile profile, QObject* parent)
    : QObject(parent),
      m_list(preferences, profile.filesListKey,
             profile.debugLines ? FileListStore::Diagnostics::Debug : FileListStore::Diagnostics::Quiet),
      m_preferences(preferences), m_profile(std::move(profile)),
      m_outputFolderSetting(preferences, m_profile.outputFolderKey), m_channel(std::make_shared<JobChannel>(this)) {
    m_profile.filter.printDecisions = m_profile.debugLines;
    connect(&m_list, &FileListStore::changed, this, &ImageWorkflowModel::filesChanged);
    connect(&m_list, &FileListStore::reset, this, &ImageWorkflowModel::withdrawUnlisted);
    connect(this, &ImageWorkflowModel::jobFinished, this, [this](const QUuid& id) {
        if (m_restoredRunning == id)
            startNextRestored();
    });
}

ImageWorkflowModel::~ImageWorkflowModel() {
    // Jobs still on the pool keep running; they just have no one to tell. The process is ending, or at least
    // not dying under them: should it end before they do, that end counts nothing against their files.
    m_channel->close();
    for (auto it = m_jobs.cbegin(); it != m_jobs.cend(); ++it)
        m_list.jobNotes(it.key(), std::nullopt).ended();
}

std::optional<double> ImageWorkflowModel::storedQuality(const QString& key) const {
    return stored::positiveNumber(m_preferences, key, 100.0);
}

void ImageWorkflowModel::loadOutputFolder() {
    m_outputFolder = m_outputFolderSetting.resolve();
    Q_EMIT outputFolderChanged();
}

void ImageWorkflowModel::setOutputFolder(const std::optional<QString>& folder) {
    m_outputFolder =
        folder ? std::optional<QString>(QDir::cleanPath(QFileInfo(*folder).absoluteFilePath())) : std::nullopt;
    m_outputFolderSetting.store(m_outputFolder);
    Q_EMIT outputFolderChanged();
}

void ImageWorkflowModel::clearFiles() {
    m_list.replaceAll({});
    m_list.save();
}

void ImageWorkflowModel::removeFiles(const QList<QUuid>& ids) {
    const QSet<QUuid> leaving(ids.cbegin(), ids.cend());
    QList<FileItem> kept;
    for (const FileItem& item : files())
        if (!leaving.contains(item.id))
            kept.append(item);
    if (kept.size() == files().size())
        return;
    // Nothing left: all that clearing the list does (the converter also ends its pass).
    if (kept.isEmpty()) {
        clearFiles();
        return;
    }
    m_list.replaceAll(std::move(kept));
    m_list.save();
}

FileItem ImageWorkflowModel::makeEntry(const QString& path, std::int64_t size) {
    const QFileInfo info(path);
    if (debugLines())
        log::debug(Marker::Success, "addFiles",
                   QStringLiteral("file size: %1 bytes for %2").arg(size).arg(info.fileName()));
    return FileItem::forFile(path, size);
}

void ImageWorkflowModel::addFiles(const QStringList& paths) {
    if (debugLines())
        log::debug(Marker::Step, "addFiles", QStringLiteral("received %1 URL(s)").arg(paths.size()));
    QList<FileItem> added;
    for (const QString& given : paths) {
        const QFileInfo info(given);
        const QString path = info.absoluteFilePath();
        if (debugLines())
            log::debug(Marker::Step, "addFiles", QStringLiteral("processing URL: ") + path);
        if (!isImageFile(path)) {
            if (debugLines())
                log::debug(Marker::Skipped, "addFiles", QStringLiteral("skipped (not image): ") + info.fileName());
            continue;
        }
        // By the name's bytes, which Qt's file classes cannot reach for a name that is not UTF-8.
        const std::optional<qint64> size = userfiles::regularFileSize(path);
        if (!size) {
            if (debugLines())
                log::debug(Marker::Failure, "addFiles", QStringLiteral("cannot read attributes for: ") + path);
            continue;
        }
        FileItem item = makeEntry(path, *size);
        m_list.append(item);
        if (debugLines())
            log::debug(Marker::Success, "addFiles", QStringLiteral("appended FileItem for: ") + item.name);
        added.append(item);
    }
    m_list.save();
    // The list is stored with the new entries pending before any job marks them. A crash while a restored entry
    // runs alone must find it alone: the new entries wait.
    if (restoredRunAlone()) {
        m_afterRestored.append(added);
        return;
    }
    for (const FileItem& item : std::as_const(added))
        startJob(item);
}

void ImageWorkflowModel::startRestoredJobs(const FileListStore::Restored& restored) {
    for (const FileItem& item : restored.pending)
        (restored.underWayAtACrash.contains(item.id) ? m_restoredAlone : m_afterRestored).append(item);
    startNextRestored();
}

bool ImageWorkflowModel::stillWaits(const FileItem& item) const {
    // Run meanwhile by other means (Convert All), or gone: nothing to start.
    const std::optional<FileItem> entry = m_list.item(item.id);
    return entry && entry->status.kind() == ProcessingStatus::Kind::Pending && !isJobRunning(item.id);
}

void ImageWorkflowModel::startNextRestored() {
    m_restoredRunning.reset();
    while (!m_restoredAlone.isEmpty()) {
        const FileItem item = m_restoredAlone.takeFirst();
        if (!stillWaits(item))
            continue;
        startJob(item);
        if (isJobRunning(item.id)) {
            m_restoredRunning = item.id;
            return;
        }
    }
    for (const FileItem& item : std::exchange(m_afterRestored, {})) {
        if (stillWaits(item))
            startJob(item);
    }
    restoredAloneDone();
}

std::shared_ptr<const JobTicket> ImageWorkflowModel::beginJob(const FileItem& item) {
    const std::optional<FileItem> entry = m_list.item(item.id);
    if (!entry) {
        if (debugLines())
            log::debug(Marker::Failure, m_profile.jobFunction,
                       QStringLiteral("could not find index for file: ") + item.name);
        return nullptr;
    }
    EntryJobs& jobs = m_jobs[item.id];
    if (!jobs.ticket)
        jobs.ticket = std::make_shared<JobTicket>();
    ++jobs.count;
    // An entry run again waits like a new one: its earlier result is not offered while this job is pending.
    if (entry->status.kind() != ProcessingStatus::Kind::Pending) {
        m_list.update(item.id, [](FileItem& listed) { listed.status = ProcessingStatus::pending(); });
        m_list.save();
    }
    return jobs.ticket;
}

void ImageWorkflowModel::markStarted(const QUuid& id, const QStringList& startLines) {
    // The start notice and the outcome reach the main thread by different queues: a notice that arrives
    // after its job has already been handled must not turn a finished entry back to processing for ever.
    if (!isJobRunning(id))
        return;
    const std::optional<FileItem> entry = m_list.item(id);
    if (!entry)
        return;
    if (debugLines()) {
        for (const QString& line : startLines)
            log::debug(Marker::Step, m_profile.jobFunction, line);
    }
    // Not stored: a running entry is stored as pending anyway.
    m_list.update(id, [](FileItem& listed) { listed.status = ProcessingStatus::processing(); });
    Q_EMIT jobStarted(id);
}

void ImageWorkflowModel::withdrawUnlisted() {
    for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
        if (m_list.indexOf(it.key()) < 0)
            it->ticket->withdraw();
    }
}

void ImageWorkflowModel::finishJob(const QUuid& id, const QString& name, const JobOutcome<ProcessingResult>& outcome) {
    const auto jobs = m_jobs.find(id);
    if (jobs != m_jobs.end() && --jobs->count <= 0)
        m_jobs.erase(jobs);
    const char* function = m_profile.jobFunction;
    if (outcome.withdrawn) {
        if (debugLines() && !quitting::started())
            log::debug(Marker::Skipped, function, QStringLiteral("not started, the entry left the list: ") + name);
        Q_EMIT jobFinished(id);
        return;
    }
    if (outcome.cutShort) {
        // Quitting stopped it half-way: the entry waits to run again, as it is stored.
        m_list.update(id, [](FileItem& entry) { entry.status = ProcessingStatus::pending(); });
        Q_EMIT jobFinished(id);
        return;
    }
    if (outcome.result) {
        const ProcessingResult& result = *outcome.result;
        if (debugLines())
            log::debug(Marker::Success, function,
                       QStringLiteral("%1 service returned, success=%2 for: %3")
                           .arg(m_profile.serviceNoun, yesNo(result.success), name));
        if (result.success) {
            const bool listed = m_list.update(id, [&](FileItem& entry) {
                entry.status = ProcessingStatus::completed();
                entry.outputSize = result.outputSize;
                entry.outputPath = result.outputPath;
            });
            if (listed && debugLines())
                log::debug(Marker::Success, function, QStringLiteral("updated FileItem as completed for: ") + name);
        } else {
            const QString message = result.error.value_or(L("error_unknown"));
            const bool listed = m_list.update(id, [&](FileItem& entry) {
                entry.status = ProcessingStatus::failed(message);
                // A job that made part of its outputs (a resize set missing sizes) names what it made.
                if (result.outputPath) {
                    entry.outputPath = result.outputPath;
                    entry.outputSize = result.outputSize;
                }
            });
            if (listed && debugLines())
                log::debug(Marker::Failure, function,
                           QStringLiteral("%1 failed for: %2, error: %3").arg(m_profile.serviceNoun, name, message));
        }
    } else {
        m_list.update(id, [&](FileItem& entry) { entry.status = ProcessingStatus::failed(outcome.errorMessage); });
        if (debugLines()) {
            log::debug(Marker::Failure, function, QStringLiteral("threw error for: ") + name);
            log::debug(Marker::Failure, function, QStringLiteral("error: ") + outcome.errorMessage);
            log::debug(Marker::Failure, function, QStringLiteral("error type: ") + outcome.errorType);
        }
    }
    m_list.save();
    Q_EMIT jobFinished(id);
}

} // namespace kv
