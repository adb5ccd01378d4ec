// SPDX-License-Identifier: MIT
#include "screens/files/dummy/DummyPreviewSheet.h"

#include "platform/ByteCountFormat.h"
#include "platform/CrashRecord.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "screens/images/compare/ComparePreviewSheet.h"
#include "widgets/Appearance.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kv {
namespace {

constexpr int kCornerRadius = 8;
constexpr int kLabelRadius = 6;
constexpr int kLabelPadding = 8;
constexpr int kLabelSpacing = 4;
constexpr int kOverlayInset = 16;

// The pixel-size text: its key is the text itself, with the two numbers in the places of its "%lld"s.
QString pixelSizeLabel(int width, int height) {
    // The text is looked up by its key, then each "%lld" is replaced in turn: the first with the
    // width, the second with the height. If the looked-up text has fewer placeholders, the loop
    // stops and the remaining numbers are left out. For example, 1920 and 1080 give "1920 × 1080"
    // when the text is the key itself. The replace length of 4 is the length of "%lld".
    QString text = L("%lld × %lld");
    for (const int value : {width, height}) {
        const qsizetype at = text.indexOf(QStringLiteral("%lld"));
        if (at < 0)
            break;
        text.replace(at, 4, QString::number(value));
    }
    return text;
}

// This is false for folders and missing paths, so fileToShow never offers a directory that sits at
// an entry's path.
bool isRegularFile(const QString& path) { return QFileInfo(path).isFile(); }

} // namespace

// ---- Preview area ------------------------------------------------------------------------------------------------

DummyPreviewArea::DummyPreviewArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dummyPreviewArea"));
}

void DummyPreviewArea::setImage(const std::optional<QImage>& image) {
    // An empty optional becomes a null image, so hasImage() is false and paintEvent draws the
    // error text instead of a picture.
    m_image = image ? *image : QImage();
    // Dropping the cached pixmap makes the next paint rescale from the new image rather than draw
    // the old one.
    m_fitted = QPixmap();
    // The pixel size is that of the decoded bitmap, whatever size the window draws it at.
    m_pixelSize = m_image.isNull() ? QString() : pixelSizeLabel(m_image.width(), m_image.height());
    update();
}

void DummyPreviewArea::setFileSize(std::optional<std::int64_t> bytes) {
    m_fileSize = bytes ? formatByteCount(*bytes) : QString();
    update();
}

QRect DummyPreviewArea::pictureRect() const {
    if (m_image.isNull())
        return {};
    QSize fitted = m_image.size();
    // scale() can enlarge as well as shrink. For example, a 2000×1000 image in a 760×540 widget
    // fits to 760×380 and is centred at (0, 80).
    fitted.scale(size(), Qt::KeepAspectRatio);
    return {(width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height()};
}

void DummyPreviewArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(frame, colors::withOpacity(QColor(142, 142, 147), 0.1));

    if (!m_image.isNull()) {
        const QRect target = pictureRect();
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = target.size() * ratio;
        // The pixmap is rebuilt only when the drawn size in device pixels changes. For example,
        // 760×380 at a ratio of 2 caches 1520×760. Setting the ratio makes drawPixmap draw it at
        // the logical target size.
        if (m_fitted.isNull() || m_fitted.size() != pixels) {
            m_fitted = QPixmap::fromImage(m_image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            m_fitted.setDevicePixelRatio(ratio);
        }
        QPainterPath clip;
        clip.addRoundedRect(QRectF(target), kCornerRadius, kCornerRadius);
        // save/restore keeps the rounded clip from cutting off the label that is drawn after the
        // picture.
        painter.save();
        painter.setClipPath(clip);
        painter.drawPixmap(target.topLeft(), m_fitted);
        painter.restore();
    } else {
        painter.setPen(colors::red());
        painter.setFont(textStyles::body());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, L("error_cannot_read_image"));
    }

    // The label: pixel size over file size, white on a dark rounded box at the top left.
    const QFont headline = textStyles::headline();
    const QFont caption = textStyles::caption();
    const QFontMetrics headlineMetrics(headline);
    const QFontMetrics captionMetrics(caption);
    // The box is as wide as the wider line and as tall as the lines that are present. The spacing
    // is added only when both lines show. With neither line, the box is just its padding.
    int textWidth = 0;
    int textHeight = 0;
    if (!m_pixelSize.isEmpty()) {
        textWidth = headlineMetrics.horizontalAdvance(m_pixelSize);
        textHeight = headlineMetrics.height();
    }
    if (!m_fileSize.isEmpty()) {
        textWidth = std::max(textWidth, captionMetrics.horizontalAdvance(m_fileSize));
        textHeight += (textHeight > 0 ? kLabelSpacing : 0) + captionMetrics.height();
    }
    const QRect box(kOverlayInset, kOverlayInset, textWidth + 2 * kLabelPadding, textHeight + 2 * kLabelPadding);
    QPainterPath boxPath;
    boxPath.addRoundedRect(QRectF(box), kLabelRadius, kLabelRadius);
    // An alpha of 153 out of 255 is about 60% opacity.
    painter.fillPath(boxPath, QColor(0, 0, 0, 153));
    int y = box.top() + kLabelPadding;
    if (!m_pixelSize.isEmpty()) {
        painter.setFont(headline);
        painter.setPen(Qt::white);
        painter.drawText(QRect(box.left() + kLabelPadding, y, textWidth, headlineMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_pixelSize);
        y += headlineMetrics.height() + kLabelSpacing;
    }
    if (!m_fileSize.isEmpty()) {
        painter.setFont(caption);
        painter.setPen(QColor(255, 255, 255, 179));
        painter.drawText(QRect(box.left() + kLabelPadding, y, textWidth, captionMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_fileSize);
    }
}

// ---- Sheet -------------------------------------------------------------------------------------------------------

DummyPreviewSheet::DummyPreviewSheet(const FileItem& file, DummyFileViewModel* model, QWidget* parent)
    : QWidget(parent), m_file(file), m_model(model) {
    setObjectName(QStringLiteral("dummyPreviewSheet"));
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    auto* busyPage = new QWidget(this);
    auto* busyLayout = new QVBoxLayout(busyPage);
    auto* busy = new QProgressBar(busyPage);
    busy->setObjectName(QStringLiteral("busyIndicator"));
    // A range of 0 to 0 turns the bar into an indeterminate busy indicator.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(160);
    busyLayout->addWidget(busy, 0, Qt::AlignCenter);

    auto* areaPage = new QWidget(this);
    auto* areaLayout = new QVBoxLayout(areaPage);
    areaLayout->setContentsMargins(16, 16, 16, 16);
    m_area = new DummyPreviewArea(areaPage);
    m_area->setFileSize(m_file.outputSize);
    areaLayout->addWidget(m_area);

    // Page 0 is the busy indicator and page 1 is the picture; finishLoading switches to page 1.
    m_pages = new QStackedLayout(this);
    m_pages->addWidget(busyPage);
    m_pages->addWidget(areaPage);
    m_pages->setCurrentIndex(0);

    // Esc closes the preview window, as it would a sheet.
    auto* close = new QShortcut(QKeySequence::Cancel, this);
    // A window-wide context lets Esc work whichever child has focus. The lambda closes the
    // top-level window that holds the sheet, not just the sheet.
    close->setContext(Qt::WindowShortcut);
    connect(close, &QShortcut::activated, this, [this] { window()->close(); });

    // Loading starts once the sheet has been handed to its window, as its own step on the event loop.
    QMetaObject::invokeMethod(this, [this] { loadImage(); }, Qt::QueuedConnection);
}

std::optional<QString> DummyPreviewSheet::fileToShow(const FileItem& file) {
    // The output is preferred over the entry's own path. When neither is a regular file, nothing
    // is read.
    if (file.outputPath && isRegularFile(*file.outputPath))
        return *file.outputPath;
    if (isRegularFile(file.path))
        return file.path;
    return std::nullopt;
}

void DummyPreviewSheet::loadImage() {
    const std::optional<QString> path = fileToShow(m_file);
    if (!path) {
        // Finishing here still switches to the picture page and emits loaded(). setImage is never
        // called, so the error text shows.
        finishLoading();
        return;
    }
    // Reading and decoding happen on a worker; only the finished image comes back to this thread.
    QtConcurrent::run(crashes::covered([path = *path] { return readPreviewImage(path); }))
        .then(this, [this](const PreviewImage& read) {
            // A read without a byte count is logged as an error. Its image is passed on either
            // way, so a failed read ends on the error text.
            if (!read.byteCount)
                log::line(QStringLiteral("Error loading image: ") + read.error);
            m_area->setImage(read.image);
            finishLoading();
        });
}

void DummyPreviewSheet::finishLoading() {
    // The flag is cleared before the signal, so receivers of loaded() see isLoading() as false.
    m_loading = false;
    m_pages->setCurrentIndex(1);
    Q_EMIT loaded();
}

} // namespace kv
