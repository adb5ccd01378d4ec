// SPDX-License-Identifier: MIT
// The output side of the resize service: file names, drawing onto the canvas, encoding.
#include "engine/Errors.h"
#include "engine/OutputLocations.h"
#include "engine/resize/ImageResizeService.h"
#include "engine/resize/Resampler.h"
#include "engine/resize/ResizeGeometry.h"
#include "platform/ContentTypes.h"
#include "platform/DecodeBudget.h"
#include "platform/PlatformError.h"
#include "platform/SafeWrite.h"
#include "platform/WriteReasons.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/SvgRasterizer.h"
#include "platform/images/WebPCoder.h"

#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace kv {
namespace {

// Above this many pixels a drawing is rendered smaller and filtered into place (only a fill of an extreme
// aspect ratio overhangs the canvas that far).
constexpr qint64 maxRenderPixels = qint64(maxOutputSide) * maxOutputSide;
constexpr int maxRenderSide = 32767;

QImage newCanvas(QSize size, const std::optional<QColor>& background) {
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        throw ResizeError(ResizeError::Case::CannotCreateDestination);
    canvas.fill(background ? *background : QColor(Qt::transparent));
    return canvas;
}

// Where the alpha byte sits in a 32-bit pixel of the format; -1 for formats read otherwise.
int alphaByte(QImage::Format format) {
    switch (format) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied: return 3;
    default: return -1;
    }
}

// Opaque in a layout that opaqueView shows without its alpha; another layout with alpha counts as see-through.
bool isOpaque(const QImage& image) {
    return !image.hasAlphaChannel() || (alphaByte(image.format()) >= 0 && !hasTransparentPixels(image));
}

// An opaque image seen without its alpha channel: the same bytes (alpha is 255, so premultiplied or not
// reads alike) under the matching opaque format, without a copy. Valid while `image` lives.
QImage opaqueView(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image;
    const bool rgba =
        image.format() == QImage::Format_RGBA8888 || image.format() == QImage::Format_RGBA8888_Premultiplied;
    if (alphaByte(image.format()) < 0)
        return image.convertToFormat(QImage::Format_RGB32);
    return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                  rgba ? QImage::Format_RGBX8888 : QImage::Format_RGB32);
}

QString firstHit(const QString& name, std::initializer_list<std::pair<const char*, const char*>> table,
                 const char* fallback) {
    for (const auto& [needle, text] : table) {
        if (name.contains(QLatin1String(needle)))
            return QString::fromLatin1(text);
    }
    return QString::fromLatin1(fallback);
}

} // namespace

QString ImageResizeService::outputFolderName(ResizePreset preset, const QString& base) {
    switch (preset) {
    case ResizePreset::IosImageSet: return base + QStringLiteral(".imageset");
    case ResizePreset::WebResponsive: return base + QStringLiteral("-responsive");
    case ResizePreset::Custom: return base + QStringLiteral("-custom");
    default: return base;
    }
}

// Names by preset, inside the folder (the override, else the output folder, else the default folder):
// icon sets: name.ext; Android: folder/base.ext, or base_name.ext without a folder; image set and responsive:
// base + name + .ext; custom: base_name.ext.
QString ImageResizeService::outputURL(const QString& sourcePath, const ImageSize& size, const ResizeSettings& settings,
                                      const std::optional<QString>& overrideFolder) const {
    QString folder;
    if (overrideFolder)
        folder = *overrideFolder;
    else if (settings.outputFolder && !settings.outputFolder->isEmpty())
        folder = *settings.outputFolder;
    else if (const std::optional<QString> fallback = defaultOutputFolder())
        folder = *fallback;
    else
        throw ResizeError(ResizeError::Case::CannotCreateOutputFolder);

    if (!isSafePathComponent(size.name) || (size.folder && !isSafePathComponent(*size.folder)))
        throw ResizeError(ResizeError::Case::InvalidSize);
    const QString base = baseName(sourcePath);
    const QString ext = fileExtension(settings.outputFormat);
    QString relative;
    switch (settings.preset) {
    case ResizePreset::IosAppIcon:
    case ResizePreset::MacosAppIcon: relative = size.name + QLatin1Char('.') + ext; break;
    case ResizePreset::AndroidAppIcon:
    case ResizePreset::AndroidDrawable:
        relative = size.folder ? *size.folder + QLatin1Char('/') + base + QLatin1Char('.') + ext
                               : base + QLatin1Char('_') + size.name + QLatin1Char('.') + ext;
        break;
    case ResizePreset::IosImageSet:
    case ResizePreset::WebResponsive: relative = base + size.name + QLatin1Char('.') + ext; break;
    case ResizePreset::Custom: relative = base + QLatin1Char('_') + size.name + QLatin1Char('.') + ext; break;
    }
    return pathInside(folder, relative);
}

bool ImageResizeService::isSVGFile(const QString& path) {
    if (QFileInfo(path).suffix().toLower() == QLatin1String("svg"))
        return true;
    static const QStringList svgTypes{QStringLiteral("public.svg"), QStringLiteral("public.svg-image"),
                                      QStringLiteral("com.adobe.svg"), QStringLiteral("image/svg+xml")};
    const std::optional<QString> type = contentTypeOfFile(path);
    if (type && svgTypes.contains(*type))
        return true;
    // A file without a telling name: its content decides.
    return type && *type == QLatin1String("public.data") && imageTypeOfFileContent(path) == types::svg;
}

QImage ImageResizeService::drawResized(const QImage& image, QSize target, ResizeMode mode,
                                       const std::optional<QColor>& background) {
    const QRectF rect = placementRect(image.width(), image.height(), target.width(), target.height(), mode);
    // The source at its own size over the whole canvas, with nothing that could show through: it is the output.
    if (rect == QRectF(QPointF(0, 0), image.size()) && target == image.size() && (!background || isOpaque(image)))
        return image;
    QImage canvas = drawScaled(image, target, rect, background);
    if (canvas.isNull())
        throw ResizeError(ResizeError::Case::CannotCreateDestination);
    return canvas;
}

namespace {

// Where a drawing lands on a canvas, and the bitmap librsvg draws for it: the placement rectangle's own pixels,
// drawn sharp at every output size, or, past what one render may hold (only a fill of an extreme aspect ratio
// overhangs the canvas that far), the same rectangle within that bound, filtered into place.
struct DrawingPlacement {
    QRectF rect;    // on the canvas, by the resize mode
    QRect pixels;   // the rectangle in whole pixels
    QSize rendered; // what librsvg draws: the pixels' size, or a smaller one of about their proportions
};

DrawingPlacement placeDrawing(QSizeF naturalSize, QSize target, ResizeMode mode) {
    const double nw = naturalSize.width();
    const double nh = naturalSize.height();
    const bool sized = nw > 0 && nh > 0 && std::isfinite(nw) && std::isfinite(nh);
    DrawingPlacement placed;
    placed.rect = sized ? placementRect(nw, nh, target.width(), target.height(), mode)
                        : QRectF(0, 0, target.width(), target.height());
    placed.pixels = QRect(QPoint(int(std::lround(placed.rect.left())), int(std::lround(placed.rect.top()))),
                          QPoint(int(std::lround(placed.rect.right())) - 1, int(std::lround(placed.rect.bottom())) - 1));
    placed.pixels.setWidth(std::max(1, placed.pixels.width()));
    placed.pixels.setHeight(std::max(1, placed.pixels.height()));
    const double w = placed.pixels.width();
    const double h = placed.pixels.height();
    const double scale = std::min({1.0, std::sqrt(double(maxRenderPixels) / (w * h)), maxRenderSide / w, maxRenderSide / h});
    placed.rendered = scale < 1.0 ? QSize(std::max(1, int(w * scale)), std::max(1, int(h * scale))) : placed.pixels.size();
    return placed;
}

} // namespace

qint64 ImageResizeService::drawingBytes(QSizeF naturalSize, QSize target, ResizeMode mode) {
    const QSize rendered = placeDrawing(naturalSize, target, mode).rendered;
    return qint64(rendered.width()) * rendered.height() * 4 + DecodeBudget::bytesFor(target);
}

QImage ImageResizeService::renderSVG(SvgRasterizer& drawing, QSize target, ResizeMode mode,
                                     const std::optional<QColor>& background) {
    const DrawingPlacement placed = placeDrawing(drawing.naturalSize(), target, mode);
    std::optional<QImage> rendered = drawing.render(placed.rendered);
    if (!rendered || rendered->isNull())
        throw ResizeError(ResizeError::Case::CannotRenderSvg, drawing.refusal().value_or(QString()));
    if (placed.rendered != placed.pixels.size()) {
        QImage canvas = drawScaled(*rendered, target, placed.rect, background);
        if (canvas.isNull())
            throw ResizeError(ResizeError::Case::CannotCreateDestination);
        return canvas;
    }
    // Drawn over the whole canvas with nothing beneath: the render is the canvas.
    if (placed.pixels == QRect(QPoint(0, 0), target) && !background)
        return *std::move(rendered);
    QImage canvas = newCanvas(target, background);
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(placed.pixels.topLeft(), *rendered);
    return canvas;
}

void ImageResizeService::writeImage(const QImage& image, const QString& path, ImageFormat format, double quality,
                                    const std::optional<QColor>& background) const {
    const double lossy = std::isfinite(quality) ? std::clamp(quality / 100.0, 0.0, 1.0) : 0.9;
    QImage pixels = image;
    const bool opaque = isOpaque(image);
    if (opaque) {
        pixels = opaqueView(image);
    } else if (format == ImageFormat::Jpeg || format == ImageFormat::Bmp) {
        // No alpha in these files: transparent areas become the background colour, else white.
        QColor underlay = background.value_or(QColor(Qt::white));
        underlay.setAlpha(255);
        QImage flat(image.size(), QImage::Format_RGB32);
        if (flat.isNull())
            throw ResizeError(ResizeError::Case::CannotCreateDestination);
        flat.fill(underlay);
        QPainter painter(&flat);
        painter.drawImage(QPoint(0, 0), image);
        painter.end();
        pixels = flat;
    }

    refuseUnwritable(pixels.size(), format);
    std::optional<QByteArray> bytes;
    if (format == ImageFormat::WebP) {
        bytes = m_webPCoder.encode(pixels, lossy);
    } else {
        const QString type = contentTypeIdentifier(format);
        if (!canEncode(type))
            throw ResizeError(ResizeError::Case::CannotCreateDestination);
        EncodeOptions options;
        if (format == ImageFormat::Jpeg || format == ImageFormat::Heic)
            options.lossyQuality = lossy;
        options.background = background;
        bytes = encodeImage(pixels, type, options);
    }
    if (!bytes)
        throw ResizeError(ResizeError::Case::FailedToResize);
    try {
        SafeWrite().writeReplacing(path, *bytes);
    } catch (const PlatformError& error) {
        // Drawn into the job's folder first: the reason names that folder, never the file.
        throw ResizeError(ResizeError::Case::FailedToResize, whyNotWritten(path, error.code()));
    }
}

void ImageResizeService::refuseUnwritable(QSize canvas, ImageFormat format) {
    const QString tooLarge = whyNotEncodable(contentTypeIdentifier(format), canvas);
    if (!tooLarge.isEmpty())
        throw ResizeError(ResizeError::Case::FailedToResize, tooLarge);
}

QString ImageResizeService::iosIconSizeString(const ImageSize& size) {
    return firstHit(
        size.name,
        {{"20pt", "20x20"}, {"29pt", "29x29"}, {"40pt", "40x40"}, {"60pt", "60x60"}, {"1024pt", "1024x1024"}}, "20x20");
}

QString ImageResizeService::iosIconScaleString(const ImageSize& size) {
    return firstHit(size.name, {{"@2x", "2x"}, {"@3x", "3x"}}, "1x");
}

QString ImageResizeService::macIconSizeString(const ImageSize& size) {
    return firstHit(
        size.name,
        {{"16pt", "16x16"}, {"32pt", "32x32"}, {"128pt", "128x128"}, {"256pt", "256x256"}, {"512pt", "512x512"}},
        "16x16");
}

QString ImageResizeService::macIconFileName(const QString& sizeText, const QString& scaleText) {
    return QStringLiteral("icon_") + sizeText
           + (scaleText == QLatin1String("1x") ? QStringLiteral(".png") : QStringLiteral("@2x.png"));
}

} // namespace kv
