// SPDX-License-Identifier: MIT
#include "ScreenFixtures.h"

#include "engine/Errors.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "workflows/ImageCompressViewModel.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <stdexcept>

namespace kv::test {

// Counts the call and wakes any waitForCalls before blocking, so a test can see the call arrive
// while it is still held; wait releases the mutex, letting open() in.
ProcessingResult GatedCompressionService::compress(const QString& path, const CompressionSettings&) const {
    std::unique_lock lock(m_mutex);
    ++m_calls;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_open; });
    // Checked only after opening, so a failing call is held like any other.
    if (fail)
        throw CompressionError(CompressionError::Case::CannotReadImage);
    // The output keeps the input's file name: "/in/a.png" becomes "a.png" in the output folder.
    const QString output = QDir(m_outputFolder).filePath(QFileInfo(path).fileName());
    writeFile(output, outputBytes);
    ProcessingResult result;
    result.success = true;
    result.outputPath = output;
    result.outputSize = outputBytes.size();
    return result;
}

void GatedCompressionService::open() {
    std::lock_guard lock(m_mutex);
    // Nothing shown resets this, so once opened, later calls pass straight through.
    m_open = true;
    m_changed.notify_all();
}

bool GatedCompressionService::waitForCalls(qsizetype count) const {
    std::unique_lock lock(m_mutex);
    // False if fewer than count calls arrive within patienceMs.
    return m_changed.wait_for(lock, std::chrono::milliseconds(patienceMs), [&] { return m_calls >= count; });
}

ScreenWorld::ScreenWorld(std::shared_ptr<const CompressionService> service, Preferences* given)
    : preferences(given ? *given : ownPreferences), context{models, preferences, revealer} {
    Preferences& store = preferences;
    // The factory holds preferences by reference, so the world must outlive every model it makes.
    models.registerFactory<ImageCompressViewModel>(
        [&store, service] { return std::make_unique<ImageCompressViewModel>(store, service); });
}

QString writeImage(const QString& path, const char* format, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    // The white top-left quarter (24×16 at the default 48×32) keeps the image from being one flat
    // colour.
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::white);
    painter.end();
    if (!image.save(path, format))
        throw std::runtime_error("cannot write image " + path.toStdString());
    return path;
}

} // namespace kv::test
