// SPDX-License-Identifier: MIT
#include "platform/images/ImageEncoder.h"

#include "platform/ContentTypes.h"
#include "platform/Localization.h"
#include "platform/images/BmpEncoder.h"
#include "platform/images/HeifEncoder.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/JpegEncoder.h"
#include "platform/images/MetadataIo.h"
#include "platform/images/PngEncoder.h"
#include "platform/images/TiffEncoder.h"
#include "platform/images/WebPCoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace kv {
namespace {

bool isGray(const QImage& image) {
    return image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16;
}

// A quality of 0-1 as the 0-100 scale of the libraries; their own default when absent.
int percent(const std::optional<double>& quality, int fallback) {
    if (!quality || !std::isfinite(*quality))
        return fallback;
    return int(std::lround(std::clamp(*quality, 0.0, 1.0) * 100.0));
}

// The profile's colour space signature ("RGB ", "GRAY", "CMYK", ...).
QByteArray profileSpace(const QByteArray& icc) {
    return icc.size() >= 20 ? icc.mid(16, 4) : QByteArray();
}

QByteArray profileFor(const QImage& pixels, const EncodeOptions& options) {
    return profileToEmbed(pixels.colorSpace(), isGray(pixels), options.iccProfile);
}

// As profileFor, for a format whose only colour statement is a profile: pixels in a colour space no profile
// made here states for them (a gray picture's gamma, as Qt makes RGB profiles only) are turned into sRGB
// instead, so that they look as they did.
QByteArray profileOrSrgbPixels(QImage& pixels, const EncodeOptions& options) {
    const QByteArray icc = profileFor(pixels, options);
    if (icc.isEmpty() && options.iccProfile.isEmpty())
        pixels = inSrgbUnlessProfiled(std::move(pixels), {});
    return icc;
}

// Transparent pixels onto the background (white by default), for formats that hold no alpha.
QImage flattened(const QImage& image, const EncodeOptions& options) {
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.setColorSpace(image.colorSpace());
    flat.fill(options.background.value_or(QColor(Qt::white)));
    QPainter painter(&flat);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

QImage inSrgb(const QImage& image, const EncodeOptions& options) {
    QImage copy = image;
    if (!options.iccProfile.isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(options.iccProfile);
        if (space.isValid())
            copy.setColorSpace(space);
    }
    if (copy.colorSpace().isValid() && copy.colorSpace() != QColorSpace(QColorSpace::SRgb))
        copy.convertToColorSpace(QColorSpace::SRgb);
    return copy;
}

std::optional<QByteArray> writeWithQt(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> encodePng(const QImage& image, const QByteArray& icc) {
    QImage pixels = image;
    if (!icc.isEmpty())
        pixels.setColorSpace(QColorSpace::fromIccProfile(icc));
    if (std::optional<QByteArray> png = images::encodePng8(pixels))
        return png;
    return writeWithQt(pixels, "png"); // 16-bit, indexed and 1-bit pixels keep their depth
}

std::optional<QByteArray> encodeJpeg(const QImage& image, const EncodeOptions& options, const QByteArray& exif) {
    const QImage flat = flattened(image, options);
    QImage pixels = flat;
    if (isGray(flat))
        pixels = flat.convertToFormat(QImage::Format_Grayscale8);
    else if (flat.format() != QImage::Format_RGB32 && flat.format() != QImage::Format_RGBX8888)
        pixels = flat.convertToFormat(QImage::Format_RGB888);
    const QByteArray icc = profileOrSrgbPixels(pixels, options);
    return images::encodeJpeg(pixels, percent(options.lossyQuality, 75), icc, exif);
}

std::optional<QByteArray> encodeTiff(const QImage& image, const EncodeOptions& options, const QByteArray& exif) {
    const bool jpeg = options.tiffCompression == TiffCompression::Jpeg;
    QImage pixels = jpeg ? flattened(image, options) : image;
    const QByteArray icc = profileOrSrgbPixels(pixels, options);
    const auto file =
        images::encodeTiff(pixels, options.tiffCompression, percent(options.lossyQuality, 75), icc);
    if (!file || exif.isEmpty())
        return file;
    return images::withExifBlock(*file, exif);
}

std::optional<QByteArray> encodeBmp(const QImage& image, const EncodeOptions& options) {
    // BMP holds no profile: the pixels are turned into sRGB. Alpha only the 32-bit layout holds, which not every
    // reader takes: transparent pixels are flattened unless they are to be kept.
    const QImage srgb = inSrgb(image, options);
    if (options.keepTransparency && hasTransparentPixels(srgb))
        return images::encodeBmp(srgb.convertToFormat(QImage::Format_ARGB32));
    const QImage flat = flattened(srgb, options);
    return images::encodeBmp(flat.convertToFormat(isGray(flat) ? QImage::Format_Grayscale8 : QImage::Format_RGB888));
}

} // namespace

// A profile that does not describe pixels of this kind (a CMYK profile of a source turned into RGB) is left
// out rather than mislabel the colours.
QByteArray profileToEmbed(const QColorSpace& space, bool gray, const QByteArray& iccProfile) {
    QByteArray icc = iccProfile;
    if (icc.isEmpty() && space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        icc = space.iccProfile();
    if (profileSpace(icc) != (gray ? QByteArray("GRAY") : QByteArray("RGB ")))
        return {};
    return icc;
}

QImage inSrgbUnlessProfiled(QImage image, const QByteArray& iccProfile) {
    const QColorSpace space = image.colorSpace();
    if (iccProfile.isEmpty() && space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

bool hasTransparentPixels(const QImage& image) {
    if (!image.hasAlphaChannel())
        return false;
    // Four bytes a pixel, alpha one of them, read where it lies; other layouts a row at a time in such a one.
    int alpha = -1;
    switch (image.format()) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: alpha = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0; break;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied: alpha = 3; break;
    default: break;
    }
    for (int y = 0; y < image.height(); ++y) {
        const QImage row = alpha >= 0 ? QImage() : image.copy(0, y, image.width(), 1).convertToFormat(QImage::Format_RGBA8888);
        const uchar* bytes = alpha >= 0 ? image.constScanLine(y) + alpha : row.constBits() + 3;
        for (int x = 0; x < image.width(); ++x) {
            if (bytes[std::size_t(x) * 4] != 255)
                return true;
        }
    }
    return false;
}

QString whyNotEncodable(const QString& typeIdentifier, QSize size) {
    if (typeIdentifier == types::webp)
        return WebPCoder::whyNotEncodable(size);
    const QLocale locale;
    const QString width = locale.toString(size.width());
    const QString height = locale.toString(size.height());
    const QString format = imageFormatName(typeIdentifier);
    if (typeIdentifier == types::jpeg && (size.width() > images::maxJpegSide || size.height() > images::maxJpegSide))
        return L("reason_format_too_large").arg(format, locale.toString(images::maxJpegSide), width, height);
    const bool heif = typeIdentifier == types::heic || typeIdentifier == types::heif;
    if (heif && std::min(size.width(), size.height()) < images::heifNarrowSide
        && std::max(size.width(), size.height()) > images::heifLongestNarrow)
        return L("reason_format_too_long").arg(format, locale.toString(images::heifNarrowSide),
                                                 locale.toString(images::heifLongestNarrow), width, height);
    return {};
}

bool canEncode(const QString& typeIdentifier) {
    static const QStringList encodable{types::png,  types::jpeg, types::heic, types::heif,
                                       types::webp, types::tiff, types::bmp};
    return encodable.contains(typeIdentifier);
}

std::optional<QByteArray> encodeImage(QImage image, const QString& typeIdentifier, const EncodeOptions& options) {
    if (image.isNull() || !canEncode(typeIdentifier))
        return std::nullopt;
    const QByteArray exif = options.metadata ? images::uprightExifBlock(*options.metadata, image.size()) : QByteArray();
    if (typeIdentifier == types::jpeg)
        return encodeJpeg(image, options, exif);
    if (typeIdentifier == types::bmp)
        return encodeBmp(image, options);
    if (typeIdentifier == types::tiff)
        return encodeTiff(image, options, exif);
    if (typeIdentifier == types::webp) {
        if (isGray(image))
            image = image.convertToFormat(QImage::Format_RGB32);
        const QByteArray icc = profileFor(image, options);
        return WebPCoder::shared().encode(std::move(image), percent(options.lossyQuality, 75) / 100.0, icc, exif);
    }
    if (typeIdentifier == types::heic || typeIdentifier == types::heif) {
        // HEVC pictures here are RGB; grayscale pixels are written as such.
        if (isGray(image))
            image = image.convertToFormat(QImage::Format_RGB32);
        const QByteArray icc = profileFor(image, options);
        return images::encodeHeif(std::move(image), percent(options.lossyQuality, 50),
                                  typeIdentifier == types::heic ? images::HeifBrand::Heic : images::HeifBrand::Heif,
                                  icc, exif, options.cicp);
    }
    const QByteArray icc = profileFor(image, options);
    const auto png = encodePng(image, icc);
    if (!png || exif.isEmpty())
        return png;
    return images::withExifBlock(*png, exif);
}

} // namespace kv
