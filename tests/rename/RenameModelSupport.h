// SPDX-License-Identifier: MIT
// Shared pieces of the rename model tests: a service whose metadata reads wait for the test, and waits on
// the model's signals and futures.
#pragma once

#include "QtPrinters.h"
#include "rename/BatchRenameService.h"
#include "rename/BatchRenameViewModel.h"
#include "support/Patience.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QSet>
#include <QSignalSpy>

#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

namespace kv::test {

inline const QDateTime kFixedNow(QDate(2025, 3, 7), QTime(12, 0));

// Real renaming; metadata reads block until the test opens their path (or opens every path), and report a
// width chosen by the test (100 unless set).
class GatedRenameService : public BatchRenameService {
public:
    GatedRenameService() : BatchRenameService([] { return kFixedNow; }) {}

    std::optional<ImageMetadata> extractMetadata(const QString& path) const override {
        std::unique_lock lock(m_mutex);
        m_condition.wait(lock, [&] { return m_allOpen || m_open.contains(path); });
        ++m_reads;
        ImageMetadata metadata;
        metadata.width = m_widths.value(path, 100);
        metadata.height = 50;
        metadata.orientation = orientationFor(metadata.width, metadata.height);
        metadata.fileSize = 1;
        return metadata;
    }

    void close() {
        std::lock_guard lock(m_mutex);
        m_allOpen = false;
    }
    void open(const QString& path) {
        std::lock_guard lock(m_mutex);
        m_open.insert(path);
        m_condition.notify_all();
    }
    void openAll() {
        std::lock_guard lock(m_mutex);
        m_allOpen = true;
        m_condition.notify_all();
    }
    void setWidth(const QString& path, int width) {
        std::lock_guard lock(m_mutex);
        m_widths.insert(path, width);
    }
    int reads() const {
        std::lock_guard lock(m_mutex);
        return m_reads;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_condition;
    bool m_allOpen = true;
    QSet<QString> m_open;
    QHash<QString, int> m_widths;
    mutable int m_reads = 0;
};

// A point where a worker waits until the test lets it go on: the moment a crash or a kill would strike.
class WorkerGate {
public:
    WorkerGate() { m_reached.start(); }
    // On the worker: says it got here, then waits to be let go.
    void wait() const {
        std::unique_lock lock(m_mutex);
        m_reached.finish();
        m_condition.wait(lock, [&] { return m_released; });
    }
    QFuture<void> reached() const { return m_reached.future(); }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_condition.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_condition;
    mutable QPromise<void> m_reached;
    bool m_released = false;
};

template <typename T> [[nodiscard]] bool await(QFuture<T> future) {
    if (future.isFinished())
        return true;
    QFutureWatcher<T> watcher;
    QSignalSpy spy(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(future);
    return spy.wait(patienceMs) || future.isFinished();
}

// Until no metadata load runs.
[[nodiscard]] inline bool awaitLoads(BatchRenameViewModel& model) {
    QSignalSpy spy(&model, &BatchRenameViewModel::isLoadingMetadataChanged);
    while (model.isLoadingMetadata())
        if (!spy.wait(patienceMs))
            return false;
    return true;
}

} // namespace kv::test
