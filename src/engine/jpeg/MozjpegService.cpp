// SPDX-License-Identifier: MIT
#include "engine/jpeg/MozjpegService.h"

#include "engine/Errors.h"
#include "engine/jpeg/JpegCodec.h"
#include "engine/jpeg/PngRowsToJpeg.h"
#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "platform/SafeWrite.h"
#include "platform/UserFiles.h"
#include "platform/WriteReasons.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/MetadataIo.h"
#include "platform/images/Orientation.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

// The output appears complete or not at all: written to a temporary file beside it, then renamed over it. It is
// not synced: outputs are intermediates in a job's folder, and the file the user gets is
// made durable where it is placed. On failure, `error` gets the system's error number when the system refused
// (0 when the encoder did).
bool writeAtomically(const QString& output, const std::function<bool(std::FILE*)>& write, int& error) {
    error = 0;
    QTemporaryFile file(output + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        error = errno;
        return false;
    }
    const int fd = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return false;
    }
    std::FILE* stream = ::fdopen(fd, "wb");
    if (!stream) {
        error = errno;
        ::close(fd);
        return false;
    }
    errno = 0;
    const bool written = write(stream);
    const bool streamFailed = std::ferror(stream) != 0;
    error = streamFailed ? errno : 0;
    const bool closed = std::fclose(stream) == 0;
    if (!closed && error == 0)
        error = errno;
    if (!written || !closed)
        return false;
    if (::rename(pathBytes(file.fileName()).constData(), pathBytes(output).constData()) != 0) {
        error = errno;
        return false;
    }
    file.setAutoRemove(false);
    return true;
}

// A picture larger than JPEG holds is refused with that reason before its pixels are read.
void refuseOverJpegSides(QSize upright) {
    const QString tooLarge = whyNotEncodable(types::jpeg, upright);
    if (!tooLarge.isEmpty())
        throw ConversionError(ConversionError::Case::FailedToFinalize, tooLarge);
}

// The reason for a failed write of `output`, when the system gave one.
QString writeReason(const QString& output, int error) {
    return error != 0 ? whyNotWritten(output, error) : QString();
}

// Rows of a decoded image in a layout the encoder reads as they are, so that no second copy of the image is
// made: grayscale stays grayscale, everything else becomes RGB, transparency composited onto white a row at a
// time. `image` is converted in place only when its format is none of those layouts.
jpeg::RowSource rowsOf(QImage& image, std::vector<unsigned char>& scratch) {
    jpeg::RowSource rows;
    rows.width = image.width();
    rows.height = image.height();
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (image.hasAlphaChannel()) {
        if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
        // Over white: a premultiplied channel plus the white the pixel lets through.
        scratch.resize(size_t(rows.width) * 4);
        rows.layout = jpeg::RowSource::Layout::Bgrx;
        rows.row = [&image, &scratch, premultiplied](int y) {
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            unsigned char* out = scratch.data();
            for (int x = 0; x < image.width(); ++x, out += 4) {
                const QRgb pixel = premultiplied ? in[x] : qPremultiply(in[x]);
                const int clear = 255 - qAlpha(pixel);
                out[0] = static_cast<unsigned char>(qBlue(pixel) + clear);
                out[1] = static_cast<unsigned char>(qGreen(pixel) + clear);
                out[2] = static_cast<unsigned char>(qRed(pixel) + clear);
            }
            return scratch.data();
        };
        return rows;
    }
    if (image.isGrayscale()) { // also colour formats whose every pixel is gray
        if (image.format() != QImage::Format_Grayscale8)
            image = image.convertToFormat(QImage::Format_Grayscale8);
        rows.layout = jpeg::RowSource::Layout::Gray;
        rows.row = [&image](int y) { return image.constScanLine(y); };
        return rows;
    }
    switch (image.format()) {
    case QImage::Format_RGB888: rows.layout = jpeg::RowSource::Layout::Rgb; break;
    case QImage::Format_RGBX8888: rows.layout = jpeg::RowSource::Layout::Rgbx; break;
    case QImage::Format_RGB32:
        if (littleEndian) {
            rows.layout = jpeg::RowSource::Layout::Bgrx;
            break;
        }
        [[fallthrough]];
    default:
        image = image.convertToFormat(QImage::Format_RGB888);
        rows.layout = jpeg::RowSource::Layout::Rgb;
    }
    rows.row = [&image](int y) { return image.constScanLine(y); };
    return rows;
}

} // namespace

QString MozjpegService::compress(const QString& input, const QString& output, int quality) const {
    SafeWrite::makeFolder(QFileInfo(output).absolutePath());
    quality = std::clamp(quality, 0, 100);
    // Read as it is decoded, never held whole.
    const int fd = userfiles::openForReading(input);
    if (fd < 0)
        throw CompressionError(CompressionError::Case::CannotReadImage, userfiles::whyUnreadable(input, errno));
    const auto closeInput = qScopeGuard([fd] { ::close(fd); });
    // Only the colour profile travels: without it the pixels of a wide-gamut photo would be read as sRGB.
    auto result = jpeg::Transcoded::WriteFailed;
    int readError = 0;
    int error = 0;
    const bool written = writeAtomically(output, [&](std::FILE* out) {
        result = jpeg::transcodeFile(fd, out, quality, true, &readError);
        return result == jpeg::Transcoded::Written;
    }, error);
    if (readError != 0 && !written)
        throw CompressionError(CompressionError::Case::CannotReadImage, userfiles::whyUnreadable(input, readError));
    // Damaged data is an unreadable input; what the recompression merely does not take (CMYK) keeps its own error.
    if (result == jpeg::Transcoded::Unreadable)
        throw CompressionError(CompressionError::Case::CannotReadImage, ImageSource::whyNotDecoded(input));
    if (!written)
        throw CompressionError(CompressionError::Case::MozjpegFailed, writeReason(output, error));
    return output;
}

QString MozjpegService::convertToJPEG(const QString& input, const QString& output, int quality,
                                      bool keepMetadata) const {
    SafeWrite::makeFolder(QFileInfo(output).absolutePath());
    quality = std::clamp(quality, 0, 100);
    // A large PNG goes to the encoder a row at a time, read straight from its file. One that turns out not to be
    // taken after all (changed since it was looked at) goes the general way, which says why it cannot be read.
    if (const std::optional<QSize> rows = jpeg::rowByRowPngSize(input)) {
        refuseOverJpegSides(*rows);
        std::optional<jpeg::Transcoded> result; // nothing when the output could not even be opened
        int error = 0;
        const bool written = writeAtomically(output, [&](std::FILE* out) {
            result = jpeg::encodePngRows(input, out, quality, keepMetadata).value_or(jpeg::Transcoded::NotTaken);
            return result == jpeg::Transcoded::Written;
        }, error);
        if (result == jpeg::Transcoded::Unreadable)
            throw ConversionError(ConversionError::Case::CannotReadImage, ImageSource::whyNotDecoded(input));
        if (written)
            return output;
        if (result != jpeg::Transcoded::NotTaken)
            throw ConversionError(ConversionError::Case::FailedToFinalize, writeReason(output, error));
    }
    QString whyNot;
    const auto source = ImageSource::open(input, &whyNot);
    if (!source)
        throw ConversionError(ConversionError::Case::CannotReadImage, whyNot);
    refuseOverJpegSides(images::uprightSize(source->properties().pixelSize, source->properties().orientation));

    std::optional<jpeg::Pixels> pixels;
    jpeg::Markers markers;
    if (source->typeIdentifier() == types::jpeg)
        pixels = decodeJpegFile(input, &markers);
    // Everything the recompression cannot take (CMYK and YCCK JPEGs among them) goes through the general
    // reader; what neither can decode is unreadable, not unwritable.
    std::optional<QImage> image;
    if (!pixels) {
        image = source->decodeFirstImage();
        if (!image)
            throw ConversionError(ConversionError::Case::CannotReadImage, source->whyNotDecoded());
        markers.icc = source->properties().colourProfile();
        image = inSrgbUnlessProfiled(std::move(*image), markers.icc);
    }
    std::vector<unsigned char> scratch;
    const jpeg::RowSource rows = image ? rowsOf(*image, scratch) : jpeg::RowSource{};
    const int components = pixels ? pixels->components : rows.layout == jpeg::RowSource::Layout::Gray ? 1 : 3;
    const QSize size = pixels ? QSize(pixels->width, pixels->height) : image->size();
    markers.icc = jpeg::profileFitting(markers.icc, components);
    // The EXIF block describes the new file: upright, its own pixel size, no stale thumbnail or layout tags.
    markers.exif = keepMetadata ? images::uprightExifBlock(source->properties().metadata, size) : QByteArray();
    int error = 0;
    if (!writeAtomically(output, [&](std::FILE* f) {
            return pixels ? jpeg::encode(f, *pixels, quality, markers) : jpeg::encode(f, rows, quality, markers);
        }, error))
        throw ConversionError(ConversionError::Case::FailedToFinalize, writeReason(output, error));
    return output;
}

} // namespace kv
