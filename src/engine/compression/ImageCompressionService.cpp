// SPDX-License-Identifier: MIT
#include "engine/compression/ImageCompressionService.h"

#include "engine/Errors.h"
#include "engine/OutputLocations.h"
#include "platform/DecodeBudget.h"
#include "platform/JobTemporaryFolder.h"
#include "platform/UserFiles.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/WebPCoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

constexpr double defaultQuality = 80.0;

// Quality as the encoders take it, 0 to 1.
double unitQuality(double quality) { return std::clamp(quality / 100.0, 0.0, 1.0); }

} // namespace

ImageCompressionService::ImageCompressionService(PngquantService pngquant, MozjpegService mozjpeg)
    : ImageCompressionService(std::move(pngquant), std::move(mozjpeg), WebPCoder::shared(), SafeWrite()) {}

ImageCompressionService::ImageCompressionService(PngquantService pngquant, MozjpegService mozjpeg,
                                                 const WebPCoder& webPCoder, SafeWrite writer)
    : m_pngquant(std::move(pngquant)), m_mozjpeg(std::move(mozjpeg)), m_webPCoder(webPCoder),
      m_writer(std::move(writer)) {}

int ImageCompressionService::jpegQuality(double quality) {
    return static_cast<int>(std::trunc(std::clamp(quality, 0.0, 100.0)));
}

ProcessingResult ImageCompressionService::compress(const QString& inputPath, const CompressionSettings& given) const {
    CompressionSettings settings = given;
    if (!std::isfinite(settings.quality))
        settings.quality = defaultQuality;
    const QString input = QFileInfo(inputPath).absoluteFilePath();

    const auto source = ImageSource::open(input);
    if (!source)
        throw CompressionError(CompressionError::Case::CannotReadImage);
    const QString type = source->typeIdentifier();
    if (type.isEmpty())
        throw CompressionError(CompressionError::Case::CannotReadImage);
    // Every route writes one image: an animation or a multi-page file would silently lose the rest.
    const int frames = source->properties().frameCount;
    if (frames > 1)
        throw CompressionError(CompressionError::Case::MultiframeNotSupported);
    // Held until the job ends: large images wait for memory rather than fail for want of it.
    const DecodeBudget::Ticket memory = DecodeBudget::shared().admit(DecodeBudget::bytesFor(source->properties().pixelSize));

    const QString output = outputPath(input, settings);

    if (type == types::webp || type == QLatin1String("public.webp")
        || QFileInfo(input).suffix().toLower() == QLatin1String("webp"))
        return compressWebP(input, output, settings);
    if (type == types::png || type == QLatin1String("image/png"))
        return compressPNG(input, output, settings);
    if (type == types::jpeg || type == QLatin1String("image/jpeg"))
        return compressJPEG(input, output, settings);
    return compressWithImageIO(*source, type, output, settings);
}

QString ImageCompressionService::outputPath(const QString& inputPath, const CompressionSettings& settings) const {
    const QFileInfo input(inputPath);
    if (settings.replaceOriginal)
        return input.absoluteFilePath();
    const std::optional<QString> folder = settings.outputFolder ? settings.outputFolder : defaultOutputFolder();
    if (!folder || folder->isEmpty())
        throw CompressionError(CompressionError::Case::CannotCreateDestinationData);
    const QString absoluteFolder = QDir(*folder).absolutePath();
    SafeWrite::makeFolder(absoluteFolder);
    return QDir(absoluteFolder).filePath(input.fileName());
}

ProcessingResult ImageCompressionService::compressWebP(const QString& input, const QString& output,
                                                       const CompressionSettings& settings) const {
    const std::optional<QByteArray> bytes = userfiles::tryRead(input);
    if (!bytes)
        throw CompressionError(CompressionError::Case::CannotReadImage);
    const auto image = m_webPCoder.decode(*bytes);
    if (!image)
        throw CompressionError(CompressionError::Case::CannotReadImage);
    const auto encoded = m_webPCoder.encode(*image, unitQuality(settings.quality));
    if (!encoded)
        throw CompressionError(CompressionError::Case::FailedToFinalize);
    m_writer.writeReplacing(output, *encoded);
    return ProcessingResult::forWrittenFile(output);
}

ProcessingResult ImageCompressionService::compressJPEG(const QString& input, const QString& output,
                                                       const CompressionSettings& settings) const {
    const JobTemporaryFolder folder(QStringLiteral("compress"));
    const QString finished = m_mozjpeg.compress(input, folder.filePath(QStringLiteral("output.jpg")),
                                                jpegQuality(settings.quality));
    m_writer.commitReplacing(finished, output);
    return ProcessingResult::forWrittenFile(output);
}

ProcessingResult ImageCompressionService::compressPNG(const QString& input, const QString& output,
                                                      const CompressionSettings& settings) const {
    const JobTemporaryFolder folder(QStringLiteral("compress"));
    const auto range = PngquantService::qualityRange(settings.quality);
    const QString finished =
        m_pngquant.compress(input, folder.filePath(QStringLiteral("output.png")), range.lower, range.upper);
    m_writer.commitReplacing(finished, output);
    return ProcessingResult::forWrittenFile(output);
}

ProcessingResult ImageCompressionService::compressWithImageIO(const ImageSource& source, const QString& typeIdentifier,
                                                              const QString& output,
                                                              const CompressionSettings& settings) const {
    const auto image = source.decodeFirstImage();
    if (!image)
        throw CompressionError(CompressionError::Case::CannotReadImage);
    if (!canEncode(typeIdentifier))
        throw CompressionError(CompressionError::Case::CannotCreateImageDestination);
    EncodeOptions options;
    if (typeIdentifier == types::tiff || typeIdentifier == QLatin1String("image/tiff")) {
        // Full quality keeps TIFF lossless (LZW); anything less trades it for JPEG inside the TIFF.
        options.tiffCompression = settings.quality >= 100 ? TiffCompression::Lzw : TiffCompression::Jpeg;
        if (settings.quality < 100)
            options.lossyQuality = unitQuality(settings.quality);
    } else {
        options.lossyQuality = unitQuality(settings.quality);
    }
    const auto encoded = encodeImage(*image, typeIdentifier, options);
    if (!encoded)
        throw CompressionError(CompressionError::Case::FailedToFinalize);
    m_writer.writeReplacing(output, *encoded);
    return ProcessingResult::forWrittenFile(output);
}

} // namespace kv
