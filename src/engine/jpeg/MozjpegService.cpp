// SPDX-License-Identifier: MIT
#include "engine/jpeg/MozjpegService.h"

#include "engine/Errors.h"
#include "engine/jpeg/JpegCodec.h"
#include "platform/PathBytes.h"
#include "platform/SafeWrite.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/MetadataIo.h"

#include <QFile>
#include <QFileInfo>
#include <QColorSpace>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace kv {
namespace {

std::optional<jpeg::Pixels> decodeJpegFile(const QString& path, jpeg::Markers* markers, bool* damaged = nullptr) {
    std::FILE* file = std::fopen(pathBytes(path).constData(), "rbe");
    if (!file)
        return std::nullopt;
    auto pixels = jpeg::decode(file, markers, damaged);
    std::fclose(file);
    return pixels;
}

// The output appears complete or not at all: written to a temporary file beside it, synced, then renamed.
bool writeAtomically(const QString& output, const std::function<bool(std::FILE*)>& write) {
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int fd = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    std::FILE* stream = ::fdopen(fd, "wb");
    if (!stream) {
        ::close(fd);
        return false;
    }
    const bool written = write(stream);
    const bool closed = std::fclose(stream) == 0;
    if (!written || !closed) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Grayscale stays grayscale; everything else becomes RGB, transparency composited onto white.
jpeg::Pixels pixelsOf(const QImage& image) {
    QImage converted;
    if (image.isGrayscale() && !image.hasAlphaChannel()) {
        converted = image.convertToFormat(QImage::Format_Grayscale8);
    } else if (image.hasAlphaChannel()) {
        converted = QImage(image.size(), QImage::Format_RGB888);
        converted.setColorSpace(image.colorSpace());
        converted.fill(Qt::white);
        QPainter painter(&converted);
        painter.drawImage(0, 0, image);
    } else {
        converted = image.convertToFormat(QImage::Format_RGB888);
    }
    jpeg::Pixels pixels;
    pixels.width = converted.width();
    pixels.height = converted.height();
    pixels.components = converted.format() == QImage::Format_Grayscale8 ? 1 : 3;
    const size_t stride = size_t(pixels.width) * size_t(pixels.components);
    pixels.samples.resize(stride * size_t(pixels.height));
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(pixels.samples.data() + size_t(y) * stride, converted.constScanLine(y), stride);
    return pixels;
}

// A profile the encoded samples can carry: an RGB profile for colour, a gray one for grayscale (a CMYK
// source's profile would misdescribe the RGB it was turned into).
QByteArray profileFitting(const QByteArray& icc, int components) {
    if (icc.size() < 20)
        return {};
    const QByteArray space = icc.mid(16, 4);
    return space == (components == 1 ? QByteArray("GRAY") : QByteArray("RGB ")) ? icc : QByteArray();
}

} // namespace

QString MozjpegService::compress(const QString& input, const QString& output, int quality) const {
    SafeWrite::makeFolder(QFileInfo(output).absolutePath());
    quality = std::clamp(quality, 0, 100);
    jpeg::Markers markers;
    bool damaged = false;
    const auto pixels = decodeJpegFile(input, &markers, &damaged);
    // Damaged data is an unreadable input; what the recompression merely does not take (CMYK) keeps its own error.
    if (!pixels && damaged)
        throw CompressionError(CompressionError::Case::CannotReadImage);
    // Only the colour profile travels: without it the pixels of a wide-gamut photo would be read as sRGB.
    markers.exif.clear();
    markers.icc = profileFitting(markers.icc, pixels ? pixels->components : 0);
    if (!pixels || !writeAtomically(output, [&](std::FILE* f) { return jpeg::encode(f, *pixels, quality, markers); }))
        throw CompressionError(CompressionError::Case::MozjpegFailed);
    return output;
}

QString MozjpegService::convertToJPEG(const QString& input, const QString& output, int quality,
                                      bool keepMetadata) const {
    SafeWrite::makeFolder(QFileInfo(output).absolutePath());
    const auto source = ImageSource::open(input);
    if (!source)
        throw ConversionError(ConversionError::Case::CannotReadImage);
    quality = std::clamp(quality, 0, 100);

    std::optional<jpeg::Pixels> pixels;
    jpeg::Markers markers;
    if (source->typeIdentifier() == types::jpeg)
        pixels = decodeJpegFile(input, &markers);
    if (!pixels) {
        // Everything the recompression cannot take (CMYK and YCCK JPEGs among them) goes through the general
        // reader; what neither can decode is unreadable, not unwritable.
        const auto image = source->decodeFirstImage();
        if (!image)
            throw ConversionError(ConversionError::Case::CannotReadImage);
        pixels = pixelsOf(*image);
        markers.icc = source->properties().iccProfile;
    }
    markers.icc = profileFitting(markers.icc, pixels->components);
    // The EXIF block describes the new file: upright, its own pixel size, no stale thumbnail or layout tags.
    markers.exif = keepMetadata ? images::uprightExifBlock(source->properties().metadata,
                                                           QSize(pixels->width, pixels->height))
                                : QByteArray();
    if (!writeAtomically(output, [&](std::FILE* f) { return jpeg::encode(f, *pixels, quality, markers); }))
        throw ConversionError(ConversionError::Case::FailedToFinalize);
    return output;
}

} // namespace kv
