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

} // namespace

double DummyImageGenerator::labelFontSize(int width, int height) {
    return std::clamp(std::min(width, height) / 5.0, 24.0, 120.0);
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
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(labelFontSize(width, height));
    font.setBold(true);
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
        StreamingFile file(target.folder);
        file.write(*bytes);
        return placeOutput(file, target);
    } catch (const PlatformError&) {
        throw DummyFileError(DummyFileError::Case::CannotSaveImage);
    }
}

} // namespace kv
