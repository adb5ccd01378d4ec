// SPDX-License-Identifier: MIT
#pragma once

#include "dummy/DummyFileError.h"
#include "dummy/DummyFileViewModel.h"
#include "platform/PlatformError.h"
#include "platform/Preferences.h"
#include "schema/SchemaLibrary.h"
#include "support/Patience.h"
#include "workflows/WorkflowTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace kv::test {

// A writer that holds every file until the test releases it, then creates it exclusively under the target's
// first free name (as the real writers do) with a few bytes, or fails when told to.
class GatedDummyWriter : public DummyFileJobService, public CallGate<DummyFileRequest> {
public:
    DummyFileResult write(const DummyFileRequest& request, const DummyOutputTarget& target) const override {
        enter(QDir(target.folder).filePath(target.fileName(target.number)), request);
        if (failWith)
            throw DummyFileError(*failWith);
        for (qint64 number = target.number;; ++number) {
            const QString path = QDir(target.folder).filePath(target.fileName(number));
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                throw PlatformError::fromErrno(QStringLiteral("open"), errno);
            }
            const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
            ::close(fd);
            return DummyFileResult{path, number, qint64(written)};
        }
    }

    std::optional<DummyFileError::Case> failWith;
    QByteArray bytes = "generated";
};

// A model over an in-memory store and its own schema library, writing through a gated fake.
struct ModelWorld {
    MemoryPreferences preferences;
    std::shared_ptr<GatedDummyWriter> writer = std::make_shared<GatedDummyWriter>();
    std::shared_ptr<SchemaLibrary> library;

    // A library over this world's store, made on first use and shared by every model of the world (the
    // application has one too).
    std::shared_ptr<SchemaLibrary> sharedLibrary() {
        if (!library)
            library = std::make_shared<SchemaLibrary>(preferences);
        return library;
    }
    std::unique_ptr<DummyFileViewModel> makeModel() {
        return std::make_unique<DummyFileViewModel>(preferences, sharedLibrary(), writer);
    }
};

// Waits (bounded) for a future while the event loop runs, as the batch delivers on the main thread.
inline bool waitFor(const QFuture<void>& future) {
    return eventually([&future] { return future.isFinished(); });
}

inline QStringList namesOf(const QList<FileItem>& files) {
    QStringList names;
    for (const FileItem& file : files)
        names << file.name;
    return names;
}

} // namespace kv::test
