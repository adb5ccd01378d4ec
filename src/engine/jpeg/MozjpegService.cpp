// SPDX-License-Identifier: MIT
#include "engine/jpeg/MozjpegService.h"

#include "engine/Errors.h"
#include "engine/jpeg/JpegCodec.h"
#include "platform/PathBytes.h"
#include "platform/SafeWrite.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"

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

std::optional<jpeg::Pixels> decodeJpegFile(const QString& path, jpeg::Markers* markers) {
    std::FILE* file = std::fopen(pathBytes(path).constData(), "rbe");
    if (!file)
        return std::nullopt;
    auto pixels = jpeg::decode(file, markers);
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

} // namespace

QString MozjpegService::compress(const QString& input, const QString& output, int quality) const {
    SafeWrite::makeFolder(QFileInfo(output).absolutePath());
    quality = std::clamp(quality, 0, 100);
    const auto pixels = decodeJpegFile(input, nullptr);
    if (!pixels || !writeAtomically(output, [&](std::FILE* f) { return jpeg::encode(f, *pixels, quality); }))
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
    if (source->typeIdentifier() == types::jpeg) {
        pixels = decodeJpegFile(input, &markers);
        if (!pixels)
            throw ConversionError(ConversionError::Case::FailedToFinalize);
    } else {
        const auto image = source->decodeFirstImage();
        if (!image)
            throw ConversionError(ConversionError::Case::CannotReadImage);
        pixels = pixelsOf(*image);
        markers.icc = source->properties().iccProfile;
        markers.exif = jpeg::exifWithUprightOrientation(source->properties().metadata.exifBlock);
    }
    if (!keepMetadata)
        markers.exif.clear();
    if (!writeAtomically(output, [&](std::FILE* f) { return jpeg::encode(f, *pixels, quality, markers); }))
        throw ConversionError(ConversionError::Case::FailedToFinalize);
    return output;
}

} // namespace kv
