// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"
#include "platform/JobPool.h"
#include "platform/Preferences.h"
#include "platform/SafeWrite.h"
#include "support/Patience.h"
#include "workflows/FileItem.h"
#include "workflows/StoredFileList.h"
#include "workflows/ToolServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVariant>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kv::test {

// The names cameras give their raw photos, in the letter cases they give them; most of these files are TIFFs inside.
inline const QStringList cameraRawNames{"photo.dng", "DSC_0001.NEF", "IMG_0001.CR2", "DSC00001.ARW", "P1010001.ORF",
                                        "IMGP0001.PEF", "SAM_0001.SRW", "DSCN0001.nrw", "_DSF0001.RAF", "x.rw2",
                                        "B0000001.3FR", "L1000001.DNG"};

// The list a restarted tool would read from the store.
inline QList<FileItem> storedFiles(Preferences& preferences, const QString& key) {
    return StoredFileList(preferences, key).read().items;
}

// Both kinds of a list's store: the in-memory one of the tests and the files beside a settings file.
struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<Preferences>(const QTemporaryDir&)> make;
};
inline const StoreKind storeKinds[] = {
    {"memory", [](const QTemporaryDir&) { return std::make_unique<MemoryPreferences>(); }},
    {"files", [](const QTemporaryDir& dir) {
         return std::make_unique<SettingsPreferences>(dir.filePath(QStringLiteral("Kestrovane.conf")));
     }},
};

// Holds every call until the test lets it through, one at a time or all at once, and records the calls in
// the order they arrived. Tests use it to see what a model runs, in which order, and what it does while a
// call is under way.
template <typename Settings> class CallGate {
public:
    struct Call {
        QString path;
        Settings settings;
    };

    // Lets `count` more calls finish.
    void release(int count = 1) {
        std::lock_guard lock(m_mutex);
        m_permits += count;
        m_changed.notify_all();
    }
    // Calls for files of these names wait for open(), whatever release() allows.
    void hold(const QString& fileName) {
        std::lock_guard lock(m_mutex);
        m_held.insert(fileName);
    }
    // Lets every call finish, now and later.
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Blocks until `count` calls have arrived (bounded, so a broken model fails instead of hanging).
    bool waitForCalls(qsizetype count) const {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(patienceMs), [&] { return m_calls.size() >= count; });
    }
    QList<Call> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    QStringList calledNames() const {
        QStringList names;
        for (const Call& call : calls())
            names << QFileInfo(call.path).fileName();
        return names;
    }

protected:
    void enter(const QString& path, const Settings& settings) const {
        std::unique_lock lock(m_mutex);
        m_calls.append({path, settings});
        m_changed.notify_all();
        const bool held = m_held.contains(QFileInfo(path).fileName());
        m_changed.wait(lock, [&] { return m_open || (!held && m_permits > 0); });
        if (!m_open)
            --m_permits;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable QList<Call> m_calls;
    mutable int m_permits = 0;
    QSet<QString> m_held;
    bool m_open = false;
};

// A conversion service that answers with "<name>.<target>" beside the input, or fails for the names listed.
class GatedConversionService : public ConversionJobService, public CallGate<ConversionSettings> {
public:
    ProcessingResult convert(const QString& inputPath, const ConversionSettings& settings) const override {
        enter(inputPath, settings);
        const QFileInfo info(inputPath);
        if (failingNames.contains(info.fileName()))
            throw ConversionError(ConversionError::Case::CannotReadImage);
        if (result)
            return *result;
        ProcessingResult done;
        done.outputPath = replacingOutputPath(inputPath, settings);
        done.outputSize = 7;
        return done;
    }
    QString replacingOutputPath(const QString& inputPath, const ConversionSettings& settings) const override {
        const QFileInfo info(inputPath);
        return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.')
               + fileExtension(settings.targetFormat);
    }
    QString detectFormat(const QString& path) const override { return QFileInfo(path).suffix().toUpper(); }

    QSet<QString> failingNames;
    std::optional<ProcessingResult> result;
};

// A resize service that answers with the files it is told to, or throws. With `writes`, it writes one file
// beside the source ("<source>.resized.png", as the engine writes: a write that a quitting process refuses
// throws) before or after its gate, and answers with that file.
class GatedResizeService : public ResizeJobService, public CallGate<ResizeSettings> {
public:
    enum class Writes { Nothing, BeforeGate, AfterGate };

    ResizeResult process(const QString& sourcePath, const ResizeSettings& settings) const override {
        const QString output = sourcePath + QStringLiteral(".resized.png");
        if (writes == Writes::BeforeGate)
            SafeWrite().writeReplacing(output, "resized");
        enter(sourcePath, settings);
        if (writes == Writes::AfterGate)
            SafeWrite().writeReplacing(output, "resized");
        if (throwCase)
            throw ResizeError(*throwCase, throwDetail, throwWritten);
        if (writes == Writes::Nothing)
            return result;
        ResizeResult written;
        written.outputPaths = QStringList{output};
        return written;
    }

    std::optional<ResizeError::Case> throwCase;
    QString throwDetail;       // the sizes SizesNotMade names
    QStringList throwWritten;  // the files it carries
    ResizeResult result;
    Writes writes = Writes::Nothing;
};

// Runs every queued job to its end on the workers and then "kills" the model: what the jobs hand back to the
// main thread is never delivered, exactly as after a kill -9, and a new model restores from what was stored.
template <typename Model> void killAfterTheJobs(std::unique_ptr<Model>& model) {
    kv::jobPool().waitForDone();
    model.reset();
}

// Runs the shared job pool with one worker while it lives, so a test can see jobs wait for a free worker.
class OneWorkerPool {
public:
    OneWorkerPool() : m_before(kv::jobPool().maxThreadCount()) { kv::jobPool().setMaxThreadCount(1); }
    ~OneWorkerPool() { kv::jobPool().setMaxThreadCount(m_before); }
    OneWorkerPool(const OneWorkerPool&) = delete;
    OneWorkerPool& operator=(const OneWorkerPool&) = delete;

private:
    int m_before;
};

// A stored quality and what a model reads from it, for a model whose default is `fallback`: a number above 0
// is taken, and one above 100 reads as 100 (`taken`: whether the stored number is used, bounded or not).
struct StoredQualityCase {
    std::optional<QVariant> stored;
    double expected;
    bool taken = false;
};
inline QList<StoredQualityCase> storedQualityCases(double fallback) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    return {
        {std::nullopt, fallback},
        {QVariant(0.0), fallback},
        {QVariant(-3.0), fallback},
        {QVariant(nan), fallback},
        {QVariant(inf), fallback},
        {QVariant(-inf), fallback},
        {QVariant(QStringLiteral("70")), fallback},
        {QVariant(150.0), 100, true},
        {QVariant(100.000001), 100, true},
        {QVariant(1e300), 100, true},
        {QVariant(100.0), 100, true},
        {QVariant(0.5), 0.5, true},
        {QVariant(55.5), 55.5, true},
    };
}
inline std::string describe(const std::optional<QVariant>& stored) {
    return stored ? stored->toString().toStdString() : "absent";
}

// A model over a gated service, in-memory preferences and a temporary folder. Every gate is opened and every
// job delivered before the next test.
template <typename Model, typename Gate> class WorkflowModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        service = std::make_shared<Gate>();
    }
    void TearDown() override {
        service->open();
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    // A real little PNG, so the file's content type is known.
    QString image(const QString& name) const {
        QImage pixels(4, 3, QImage::Format_ARGB32);
        pixels.fill(Qt::red);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(pixels.save(path, "PNG"));
        return path;
    }
    // Files of these names whose content starts as a TIFF's does (all that typing a file reads of it).
    QStringList tiffsNamed(const QStringList& names) const {
        QStringList paths;
        for (const QString& name : names) {
            paths.append(dir.filePath(name));
            QFile file(paths.last());
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("II*\0\x08\0\0\0", 8) == 8);
        }
        return paths;
    }
    static QStringList namesIn(const Model& model) {
        QStringList names;
        for (const FileItem& item : model.files())
            names << item.name;
        return names;
    }
    std::unique_ptr<Model> makeModel() { return std::make_unique<Model>(preferences, service); }
    // Lets `count` calls through and waits until the model has handled them.
    static void finishJobs(Model& model, Gate& gate, int count) {
        QSignalSpy finished(&model, &Model::jobFinished);
        gate.release(count);
        while (finished.size() < count)
            ASSERT_TRUE(finished.wait(patienceMs)) << "only " << finished.size() << " of " << count << " jobs finished";
    }
    QList<FileItem> stored() { return storedFiles(preferences, Model::filesListKey); }
    void storeList(const QList<FileItem>& items) { preferences.setBytes(Model::filesListKey, encodeFileList(items)); }

    QTemporaryDir dir;
    MemoryPreferences preferences;
    std::shared_ptr<Gate> service;
};

} // namespace kv::test
