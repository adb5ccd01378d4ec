// SPDX-License-Identifier: MIT
#include "screens/images/compare/ComparePreviewSheet.h"

#include "platform/ByteCountFormat.h"
#include "platform/CrashRecord.h"
#include "platform/Log.h"
#include "platform/images/ImageSource.h"
#include "screens/images/compare/CompareView.h"
#include "widgets/Appearance.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPainter>
#include <QShortcut>
#include <QStackedLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kv {

using log::Marker;

namespace {

// A turning arc, shown while the files are read.
class BusyIndicator final : public QWidget {
public:
    // The animation runs from 0 to 360 over 900 ms and repeats without end (loop count -1). Each
    // new value triggers a repaint.
    explicit BusyIndicator(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("busyIndicator"));
        m_turn = new QVariantAnimation(this);
        m_turn->setStartValue(0);
        m_turn->setEndValue(360);
        m_turn->setDuration(900);
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    // The animation runs only while the indicator is visible, so a hidden indicator causes no
    // repaints.
    void showEvent(QShowEvent*) override { m_turn->start(); }
    void hideEvent(QHideEvent*) override { m_turn->stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int side = 28;
        // The arc is drawn in a 28-pixel square centred in the widget, over a faint full ring.
        const QRectF box(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0, side, side);
        painter.setPen(QPen(colors::withOpacity(palette().color(QPalette::WindowText), 0.12), 3));
        painter.drawEllipse(box);
        painter.setPen(QPen(colors::accent(), 3, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree, with counter-clockwise as positive. Negating
        // the angle makes a 100-degree arc turn clockwise, one full turn per 900 ms cycle.
        painter.drawArc(box, -m_turn->currentValue().toInt() * 16, 100 * 16);
    }

private:
    QVariantAnimation* m_turn;
};

QString sizeText(const QImage& image) {
    // For example, a 640 by 480 image gives "(640.0, 480.0)".
    return QStringLiteral("(%1.0, %2.0)").arg(image.width()).arg(image.height());
}

} // namespace

// A failure to open or to read sets PlatformError and leaves `byteCount` empty. Bytes that were
// read but could not be decoded set `byteCount` and leave `image` empty. An empty file gives a
// `byteCount` of 0 and no image.
PreviewImage readPreviewImage(const QString& path, const char* logTag, const QString& readLine) {
    // The line is logged only when both a tag and a text are given; the sheet passes an empty text
    // unless it is verbose.
    if (logTag && !readLine.isEmpty())
        log::typed(Marker::Step, logTag, readLine);
    PreviewImage result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        result.errorType = QStringLiteral("PlatformError");
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        result.errorType = QStringLiteral("PlatformError");
        return result;
    }
    result.byteCount = bytes.size();
    if (std::optional<ImageSource> source = ImageSource::fromData(bytes))
        result.image = source->decodeFirstImage();
    return result;
}

ComparePreviewSheet::ComparePreviewSheet(FileItem file, Style style, QWidget* parent)
    : QWidget(parent), m_file(std::move(file)), m_style(style) {
    setObjectName(QStringLiteral("comparePreviewSheet"));
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    CompareView::Labels labels;
    labels.beforeSize = formatByteCount(m_file.size);
    // An entry that waits, runs again or failed has no output of this run: its earlier one is not shown as it.
    const bool completed = m_file.status.kind() == ProcessingStatus::Kind::Completed;
    if (m_file.outputSize && completed)
        labels.afterSize = formatByteCount(*m_file.outputSize);
    if (m_style.formatLines) {
        if (m_file.originalFormat)
            labels.beforeFormat = m_file.originalFormat->toUpper();
        if (m_file.targetFormat && completed)
            labels.afterFormat = m_file.targetFormat->toUpper();
    }

    m_pages = new QStackedLayout(this);
    // Page 0 is the busy indicator and page 1 is the comparison. The sheet starts on the busy page
    // until `childFinished` switches it.
    m_pages->addWidget(new BusyIndicator(this));
    m_compare = new CompareView(std::move(labels), m_style.showInputError, this);
    m_pages->addWidget(m_compare);
    m_pages->setCurrentIndex(0);

    // Loading starts once the sheet is made and handed over, as its own step on the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            step(QStringLiteral("Task started for file: ") + m_file.name);
            loadImages();
        },
        Qt::QueuedConnection);
}

void ComparePreviewSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The appearance is logged only once, even if the sheet is hidden and shown again.
    if (m_appeared)
        return;
    m_appeared = true;
    if (m_style.verbose)
        step(QStringLiteral("View appeared for file: ") + m_file.name);
}

void ComparePreviewSheet::step(const QString& message) const {
    if (m_style.verbose)
        log::typed(Marker::Step, m_style.logTag, message);
}

void ComparePreviewSheet::loadImages() {
    step(QStringLiteral("loadImages() started"));
    m_loading = true;
    // The path is made absolute only for the log line; the read itself uses the entry's path as
    // given.
    const QString source = QFileInfo(m_file.path).absoluteFilePath();
    step(QStringLiteral("Source URL: ") + source);
    const std::optional<QString> output = m_file.currentOutput();
    step(QStringLiteral("Compressed path: ") + output.value_or(QStringLiteral("nil")));
    // The counter must be set before either load starts, because `loadOutput` can call
    // `childFinished` at once. For example, with no output path it drops from 2 to 1, and the
    // input's later callback takes it to 0. If it were set afterwards, the counter would go to -1,
    // be reset to 2, and never reach 0.
    m_running = 2;
    loadInput(source);
    loadOutput(output);
    step(QStringLiteral("Waiting for all tasks to complete..."));
}

namespace {

// The words that tell the two reads apart in their lines.
struct ReadTexts {
    const char* task;      // "Task 1"
    const char* data;      // "file data" / "compressed file data"
    const char* dataTitle; // "File data" / "Compressed file data"
    const char* loading;   // "image data" / "compressed image data"
    const char* image;     // "original image" / "compressed image"
};

constexpr ReadTexts inputTexts{"Task 1", "file data", "File data", "image data", "original image"};
constexpr ReadTexts outputTexts{"Task 2", "compressed file data", "Compressed file data", "compressed image data",
                                "compressed image"};

// Turns the fixed ASCII texts above into QString for the log lines.
QString text(const char* format) { return QString::fromUtf8(format); }

} // namespace

void ComparePreviewSheet::loadInput(const QString& path) {
    step(QStringLiteral("Task 1: Starting to load original image from: ") + path);
    readSide(false, path);
}

void ComparePreviewSheet::loadOutput(const std::optional<QString>& path) {
    // A missing output path or a missing output file still counts as a finished read, so the
    // counter reaches zero and the comparison shows the input alone.
    if (!path) {
        if (m_style.verbose)
            log::typed(Marker::Skipped, m_style.logTag, QStringLiteral("Task 2: No compressed path available"));
        childFinished();
        return;
    }
    step(QStringLiteral("Task 2: Starting to load compressed image from: ") + *path);
    if (!QFileInfo::exists(*path)) {
        if (m_style.verbose)
            log::typed(Marker::Failure, m_style.logTag,
                       QStringLiteral("Task 2: Compressed file does not exist at: ") + *path);
        childFinished();
        return;
    }
    readSide(true, *path);
}

void ComparePreviewSheet::readSide(bool output, const QString& path) {
    // `texts` refers to one of the two namespace-level constants, so the continuation can capture
    // it by reference after this function returns.
    const ReadTexts& texts = output ? outputTexts : inputTexts;
    const QString task = text(texts.task);
    step(QStringLiteral("%1: Starting to read %2").arg(task, text(texts.data)));
    const QString readLine =
        m_style.verbose ? QStringLiteral("%1: Reading %2 on background thread").arg(task, text(texts.data)) : QString();
    // The read runs on a pool thread. The continuation, given `this` as its context, runs on the
    // sheet's thread and does not run if the sheet was destroyed first.
    QtConcurrent::run(crashes::covered(&readPreviewImage), path, m_style.logTag, readLine)
        .then(this, [this, output, path, &texts, task](const PreviewImage& read) {
            const char* tag = m_style.logTag;
            // An empty `byteCount` means the open or the read failed; a zero-byte file takes the
            // other branch. A verbose sheet logs the message and the error type. A quiet sheet
            // logs only its per-side prefix and the message, or nothing when no prefix is set.
            if (!read.byteCount) {
                if (m_style.verbose) {
                    log::typed(Marker::Failure, tag,
                               QStringLiteral("%1: Error loading %2: ").arg(task, text(texts.loading)) + read.error);
                    log::typed(Marker::Failure, tag, task + QStringLiteral(": Error type: ") + read.errorType);
                } else if (const char* line = output ? m_style.outputErrorLine : m_style.inputErrorLine) {
                    log::line(text(line) + read.error);
                }
            } else {
                step(QStringLiteral("%1: %2 read completed, size: %3 bytes")
                         .arg(task, text(texts.dataTitle))
                         .arg(*read.byteCount));
                step(task + QStringLiteral(": Creating NSImage from data on main thread"));
                // A decoded image goes to its side of the view. Bytes that cannot be decoded leave
                // that side empty, and only a verbose sheet logs why.
                if (read.image) {
                    if (m_style.verbose)
                        log::typed(Marker::Success, tag,
                                   QStringLiteral("%1: Successfully loaded %2, size: ").arg(task, text(texts.image))
                                       + sizeText(*read.image));
                    if (output)
                        m_compare->setOutputImage(*read.image);
                    else
                        m_compare->setInputImage(*read.image);
                } else if (m_style.verbose) {
                    log::typed(Marker::Failure, tag, task + QStringLiteral(": Failed to create NSImage from data for: ") + path);
                }
            }
            step(task + QStringLiteral(": Completed"));
            // Every path through the continuation ends here, so each read that was started
            // decrements the counter exactly once.
            childFinished();
        });
}

void ComparePreviewSheet::childFinished() {
    // Returns early until the last of the two reads ends. With the counter at 2, the first call
    // leaves 1 and returns; the second reaches 0 and shows the comparison.
    if (--m_running > 0)
        return;
    step(QStringLiteral("All tasks completed"));
    m_loading = false;
    m_pages->setCurrentWidget(m_compare);
    step(QStringLiteral("loadImages() completed, isLoading = false"));
    step(QStringLiteral("loadImages() function exiting"));
    // Emitted after the page switch, so a listener sees the comparison already showing.
    Q_EMIT loaded();
}

} // namespace kv
