// SPDX-License-Identifier: MIT
#include "dummy/DummyImageGenerator.h"

#include "dummy/DummyOutput.h"
#include "platform/PlatformError.h"
#include "platform/StreamingFile.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageTypes.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

namespace kv {
namespace {

// 72 dots per inch, so that a point of the label's font is one pixel.
constexpr int dotsPerMeterAt72Dpi = 2835;

bool validSide(int side) { return side >= 1 && side <= maxDummyImageSide; }

// Room kept free around the label: a twentieth of each side, at least two pixels.
double labelMargin(int side) { return std::max(2.0, side / 20.0); }

// Below this the label would be a smudge; an image too small for it carries none.
constexpr double smallestLabelSize = 4.0;

QFont labelFont(double pointSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pointSize);
    font.setBold(true);
    return font;
}

// The room the label needs at a size, placed as drawSizeLabel places it (its advance centred across, its
// ascent-plus-descent box centred down): ink that reaches past the advance or the line box counts on both sides,
// since the placement is symmetric.
QSizeF labelExtent(const QString& text, const QFont& font, const QPaintDevice* device) {
    const QFontMetricsF metrics(font, device);
    const QRectF ink = metrics.tightBoundingRect(text); // relative to the start of the baseline
    const double advance = metrics.horizontalAdvance(text);
    const double line = metrics.ascent() + metrics.descent();
    const double width = advance + 2 * std::max({0.0, -ink.left(), ink.right() - advance});
    const double height = line + 2 * std::max({0.0, -ink.top() - metrics.ascent(), ink.bottom() - metrics.descent()});
    return {width, height};
}

} // namespace

double DummyImageGenerator::labelFontSize(int width, int height) {
    return std::clamp(std::min(width, height) / 5.0, 24.0, 120.0);
}

std::optional<double> DummyImageGenerator::fittedLabelSize(int width, int height, const QPaintDevice* device) {
    const QString text = labelText(width, height);
    const QSizeF room(width - 2 * labelMargin(width), height - 2 * labelMargin(height));
    if (room.width() <= 0 || room.height() <= 0)
        return std::nullopt;
    double size = labelFontSize(width, height);
    // Text grows about in step with its size, so one proportional step comes close; small steps down then
    // make up for hinting and rounding.
    const QSizeF first = labelExtent(text, labelFont(size), device);
    const double scale = std::min(room.width() / first.width(), room.height() / first.height());
    if (scale < 1.0)
        size *= scale;
    while (size >= smallestLabelSize) {
        const QSizeF extent = labelExtent(text, labelFont(size), device);
        if (extent.width() <= room.width() && extent.height() <= room.height())
            return size;
        size *= 0.95;
    }
    return std::nullopt;
}

QString DummyImageGenerator::labelText(int width, int height) {
    return QString::number(width) + QStringLiteral(" \u00D7 ") + QString::number(height);
}

double DummyImageGenerator::luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    const double r = rgb.redF();
    const double g = rgb.greenF();
    const double b = rgb.blueF();
    return (0.587 * g + 0.299 * r) + 0.114 * b;
}

QColor DummyImageGenerator::labelColour(const QColor& background) {
    return luminance(background) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

void DummyImageGenerator::drawSizeLabel(QPainter& painter, int width, int height, const QColor& background) {
    const std::optional<double> size = fittedLabelSize(width, height, painter.device());
    if (!size)
        return;
    const QFont font = labelFont(*size);
    const QString text = labelText(width, height);
    const QFontMetricsF metrics(font, painter.device());
    const double lineWidth = metrics.horizontalAdvance(text);
    // The line's ascent-plus-descent box is centred, measured from the top edge here.
    const double x = (width - lineWidth) * 0.5;
    const double baseline = (height - (metrics.ascent() + metrics.descent())) * 0.5 + metrics.ascent();
    painter.save();
    painter.setFont(font);
    painter.setPen(labelColour(background));
    painter.drawText(QPointF(x, baseline), text);
    painter.restore();
}

QImage DummyImageGenerator::render(int width, int height, const QColor& background) {
    // An opaque colour needs no alpha channel, which spares JPEG a flattening copy of the whole image.
    const QImage::Format format = background.alpha() == 255 ? QImage::Format_RGB32
                                                            : QImage::Format_ARGB32_Premultiplied;
    QImage image(width, height, format);
    if (image.isNull())
        return image;
    image.setDotsPerMeterX(dotsPerMeterAt72Dpi);
    image.setDotsPerMeterY(dotsPerMeterAt72Dpi);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawSizeLabel(painter, width, height, background);
    painter.end();
    return image;
}

DummyFileResult DummyImageGenerator::generateImage(const DummyImageSettings& settings,
                                                   const DummyOutputTarget& target) const {
    if (!validSide(settings.width) || !validSide(settings.height))
        throw DummyFileError(DummyFileError::Case::InvalidDimensions);
    const QImage image = render(settings.width, settings.height, settings.background);
    if (image.isNull())
        throw DummyFileError(DummyFileError::Case::CannotCreateImage);

    EncodeOptions options;
    if (settings.format == DummyImageFormat::Jpeg)
        options.lossyQuality = 0.8;
    const auto bytes =
        encodeImage(image, settings.format == DummyImageFormat::Jpeg ? types::jpeg : types::png, options);
    if (!bytes)
        throw DummyFileError(DummyFileError::Case::CannotSaveImage);

    try {
        StreamingFile file(target.folder, target.write);
        file.write(*bytes);
        return placeOutput(file, target);
    } catch (const PlatformError& error) {
        throw writeFailure(DummyFileError::Case::CannotSaveImage, target, error);
    }
}

} // namespace kv
