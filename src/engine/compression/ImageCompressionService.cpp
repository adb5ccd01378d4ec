// SPDX-License-Identifier: MIT
#include "engine/compression/ImageCompressionService.h"

#include "engine/CameraRaw.h"
#include "engine/Errors.h"
#include "engine/OutputLocations.h"
#include "engine/OriginalAsRead.h"
#include "engine/OutputNames.h"
#include "engine/compression/SamePicture.h"
#include "engine/compression/StrippedOriginal.h"
#include "engine/conversion/PngChunks.h"
#include "platform/ContentTypes.h"
#include "platform/DecodeBudget.h"
#include "platform/JobTemporaryFolder.h"
#include "platform/Localization.h"
#include "platform/UserFiles.h"
#include "platform/WriteReasons.h"
#include "platform/images/CutShort.h"
#include "platform/images/DecodeLimits.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/JpegDecoder.h"
#include "platform/images/Orientation.h"
#include "platform/images/PngEncoder.h"
#include "platform/images/WebPCoder.h"

#include <QColorSpace>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

constexpr double defaultQuality = 80.0;

// Quality as the encoders take it, 0 to 1.
double unitQuality(double quality) { return std::clamp(quality / 100.0, 0.0, 1.0); }

// The pixel size of a JPEG (by its content) with a header that reads and within the decoding limits; nothing
// for anything else, which the general reader opens and explains.
std::optional<QSize> recompressibleJpegSize(const QString& path) {
    const std::optional<QSize> size = images::jpegFilePixelSize(path);
    if (!size || !images::withinDecodeLimits(*size))
        return std::nullopt;
    return size;
}

// The pixels of a PNG as the image reader reads them, in a plain PNG of their own at `clean` for pngquant: upright,
// 8 bits a sample (pngquant takes no more), alpha kept, and their values as stored, with no statement of their
// colours (pngquant would turn a gamma into other values; the input's statement goes back into the result).
void writeCleanPng(const QString& input, const QString& clean) {
    QString whyNot;
    std::optional<ImageSource> source = ImageSource::open(input, &whyNot);
    if (!source)
        throw CompressionError(CompressionError::Case::CannotReadImage, whyNot);
    // The values as stored: the input's own statement of their colours goes back beside them.
    std::optional<QImage> image = source->decodeFirstImage(images::NarrowRange::AsStored);
    if (!image)
        throw CompressionError(CompressionError::Case::CannotReadImage, source->whyNotDecoded());
    source.reset();
    image->setColorSpace(QColorSpace());
    const QImage::Format format = image->hasAlphaChannel() ? QImage::Format_RGBA8888
                                  : image->isGrayscale()   ? QImage::Format_Grayscale8
                                                           : QImage::Format_RGB888;
    if (image->format() != format)
        image = image->convertToFormat(format);
    const std::optional<QByteArray> png = images::encodePng8Fast(*image);
    if (!png)
        throw CompressionError(CompressionError::Case::FailedToFinalize);
    image.reset();
    writeIntermediateFile(clean, *png);
}

// Throws CompressionError ChangedWhileCompressing when the input is no longer the file the job read
// (OriginalAsRead.h). Run just before a result takes the input's place; `result` says what the result holds
// (userfiles::contentNote), for the job's notes before it is placed.
SafeWrite::BeforeReplacing unchangedOriginal(const QString& input, const CompressionSettings& settings,
                                             std::function<QByteArray()> result = {}) {
    std::function<void()> placing;
    if (settings.beforePlacing && result)
        placing = [note = settings.beforePlacing, result = std::move(result)] { note(result()); };
    return unchangedSinceRead<CompressionError>(input, settings.originalAsRead,
                                                CompressionError::Case::ChangedWhileCompressing, std::move(placing));
}

std::function<QByteArray()> contentOfFile(const QString& path) {
    return [path] { return userfiles::contentNoteOfFile(path); };
}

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
    refuseCameraRaw<CompressionError>(input);
    // Before anything is read: whatever is read is then of this file or found changed.
    if (settings.originalAsRead.isEmpty())
        settings.originalAsRead = originalBeforeReading(input, settings.replaceOriginal);
    return onOriginalAsRead<CompressionError>(input, settings.originalAsRead,
                                              CompressionError::Case::ChangedWhileCompressing,
                                              [&] { return compressAsRead(input, settings); });
}

ProcessingResult ImageCompressionService::compressAsRead(const QString& input,
                                                         const CompressionSettings& settings) const {
    // A format that cannot be written again in its own type is refused from the file's first bytes, before it is
    // read whole, decoded or drawn: a large SVG would otherwise be rendered only to find no encoder.
    const QString contentType = imageTypeOfData(userfiles::readHead(input, 4096));
    if (!contentType.isEmpty() && !canEncode(contentType))
        throw CompressionError(CompressionError::Case::FormatNotCompressed,
                               L("reason_format_not_compressed").arg(imageFormatName(contentType)));

    // A JPEG goes to the recompression, which reads the file as it decodes it: it is not read whole here, nor
    // its metadata, which it does not keep.
    const std::optional<QSize> size = contentType == types::jpeg ? recompressibleJpegSize(input) : std::nullopt;
    if (size) {
        const DecodeBudget::Ticket memory = DecodeBudget::shared().admit(DecodeBudget::bytesFor(*size));
        return compressJPEG(input, outputPath(input, settings), settings);
    }

    QString whyNot;
    auto source = ImageSource::open(input, &whyNot);
    if (!source)
        throw CompressionError(CompressionError::Case::CannotReadImage, whyNot);
    const QString type = source->typeIdentifier();
    if (type.isEmpty())
        throw CompressionError(CompressionError::Case::CannotReadImage);
    // Every route writes one image: an animation or a multi-page file would silently lose the rest.
    const int frames = source->properties().frameCount;
    if (frames > 1)
        throw CompressionError(CompressionError::Case::MultiframeNotSupported);
    // A picture its format's encoder here cannot write again (a HEIC coded by another one) is refused from its
    // header, before it waits for memory.
    const QString tooLarge =
        whyNotEncodable(type, images::uprightSize(source->properties().pixelSize, source->properties().orientation));
    if (!tooLarge.isEmpty())
        throw CompressionError(CompressionError::Case::FailedToFinalize, tooLarge);
    // Held until the job ends: large images wait for memory rather than fail for want of it.
    const DecodeBudget::Ticket memory = DecodeBudget::shared().admit(source->decodingBytes());

    const QString output = outputPath(input, settings);

    if (type == types::webp || type == QLatin1String("public.webp")
        || QFileInfo(input).suffix().toLower() == QLatin1String("webp"))
        return compressWebP(input, *source, output, settings);
    // The PNG and JPEG routes hand the file to pngquant and the recompression, which read it themselves.
    if (type == types::png || type == QLatin1String("image/png")) {
        source->releaseFileBytes();
        return compressPNG(input, *source, output, settings);
    }
    if (type == types::jpeg || type == QLatin1String("image/jpeg")) {
        source.reset();
        return compressJPEG(input, output, settings);
    }
    return compressWithImageIO(input, *source, type, output, settings);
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

ProcessingResult ImageCompressionService::compressWebP(const QString& input, const ImageSource& source,
                                                       const QString& output,
                                                       const CompressionSettings& settings) const {
    // Decoded through the reader so that an EXIF orientation is applied: the output carries no EXIF, so its
    // pixels must already be upright. The colour profile travels. Another format under a .webp name is refused:
    // compressing keeps a file's format, and this file's name and content disagree on it.
    if (source.typeIdentifier() != types::webp)
        throw CompressionError(CompressionError::Case::CannotReadImage,
                               L("reason_content_not_as_named")
                                   .arg(imageFormatName(source.typeIdentifier()), imageFormatName(types::webp)));
    auto image = source.decodeFirstImage();
    if (!image)
        throw CompressionError(CompressionError::Case::CannotReadImage, source.whyNotDecoded());
    const auto encoded =
        m_webPCoder.encode(std::move(*image), unitQuality(settings.quality), source.properties().iccProfile);
    if (!encoded)
        throw CompressionError(CompressionError::Case::FailedToFinalize);
    return placeSmaller({input, types::webp, source.properties().orientation}, *encoded, output, settings);
}

ProcessingResult ImageCompressionService::compressJPEG(const QString& input, const QString& output,
                                                       const CompressionSettings& settings) const {
    const JobTemporaryFolder folder(QStringLiteral("compress"));
    const QString finished = m_mozjpeg.compress(input, folder.filePath(QStringLiteral("output.jpg")),
                                                jpegQuality(settings.quality));
    return placeSmallerFile({input, types::jpeg}, finished, output, settings);
}

ProcessingResult ImageCompressionService::compressPNG(const QString& input, const ImageSource& source,
                                                      const QString& output,
                                                      const CompressionSettings& settings) const {
    const JobTemporaryFolder folder(QStringLiteral("compress"));
    const auto range = PngquantService::qualityRange(settings.quality);
    const ImageProperties& properties = source.properties();
    const QString quantised = folder.filePath(QStringLiteral("output.png"));
    QByteArray bytes;
    // The quantiser strips the colour profile but keeps the values it describes: the profile goes back in, and
    // so does a cICP chunk, which says what the values as stored mean. A gamma stated by a chunk it turns into
    // the values itself, and drops the primaries beside it: they go back. It drops the orientation too, and
    // leaves the pixels as stored: the orientation goes back on its own.
    QByteArray colourChunks = png::colourChunksAtGamma22(properties.pngColourChunks);
    QByteArray upright = orientationOnlyExif(properties.orientation);
    // Values turned by a gamma would no longer mean what the cICP chunk says: such a file goes clean at once.
    bool clean = !properties.pngCicp.isEmpty() && !properties.pngColourChunks.isEmpty();
    try {
        if (!clean)
            bytes = userfiles::read(m_pngquant.compress(input, quantised, range.lower, range.upper));
    } catch (const CompressionError& error) {
        // pngquant fails a cut file without saying why; the file's structure tells.
        if (error.kind() == CompressionError::Case::PngquantFailed && images::fileEndsEarly(input))
            throw CompressionError(CompressionError::Case::CannotReadImage, ImageSource::dataEndsEarlyReason());
        if (!dynamic_cast<const PngquantReadingRefused*>(&error))
            throw;
        clean = true;
    }
    if (clean) {
        // Its reader stops at what ours passes over (a damaged checksum, an empty text chunk), or would turn the
        // values a cICP chunk describes: it is given the pixels ours reads, in a clean file. They come upright, and
        // their values untouched by any gamma, so the input's own statement of their colours goes back.
        const QString cleanFile = folder.filePath(QStringLiteral("clean.png"));
        writeCleanPng(input, cleanFile);
        bytes = userfiles::read(m_pngquant.compress(cleanFile, quantised, range.lower, range.upper));
        colourChunks = properties.pngColourChunks;
        upright.clear();
    }
    const QByteArray& icc = properties.iccProfile;
    const QByteArray& cicp = properties.pngCicp;
    if (!icc.isEmpty() || !colourChunks.isEmpty() || !upright.isEmpty() || !cicp.isEmpty()) {
        const auto tagged = png::withMetadata(bytes, upright, icc, colourChunks, cicp);
        if (!tagged)
            throw CompressionError(CompressionError::Case::FailedToFinalize);
        bytes = *tagged;
    }
    return placeSmaller({input, types::png, properties.orientation}, bytes, output, settings);
}

ProcessingResult ImageCompressionService::placeSmallerFile(const Original& input, const QString& compressed,
                                                           const QString& output,
                                                           const CompressionSettings& settings) const {
    const std::optional<qint64> size = userfiles::regularFileSize(compressed);
    if (!size)
        throw CompressionError(CompressionError::Case::FailedToFinalize);
    return placeIfSmaller(input, *size, output, settings, [&] {
        if (!settings.replaceOriginal)
            return placeOutputFile(m_writer, compressed, output, settings.previousOutput);
        m_writer.commitReplacing(compressed, input.path,
                                 unchangedOriginal(input.path, settings, contentOfFile(compressed)));
        return input.path;
    });
}

ProcessingResult ImageCompressionService::placeSmaller(const Original& input, const QByteArray& compressed,
                                                       const QString& output,
                                                       const CompressionSettings& settings) const {
    return placeIfSmaller(input, compressed.size(), output, settings, [&] {
        if (!settings.replaceOriginal)
            return placeOutputBytes(m_writer, compressed, output, settings.previousOutput);
        m_writer.writeReplacing(input.path, compressed, unchangedOriginal(input.path, settings, [compressed] {
                                    return userfiles::contentNote(compressed);
                                }));
        return input.path;
    });
}

ProcessingResult ImageCompressionService::placeIfSmaller(
    const Original& input, qint64 compressedSize, const QString& output, const CompressionSettings& settings,
    const std::function<QString()>& placeCompressed) const {
    // By the name's bytes, as the result's size is: Qt's file classes cannot reach a name that is not UTF-8.
    const qint64 inputSize = userfiles::regularFileSize(input.path).value_or(0);
    // The compressed file is measured against the original as it would be kept, which may be smaller still. A
    // copy that cannot be made, or does not read back as the original's picture, is never used: the compressed
    // file is, whatever its size.
    std::optional<userfiles::OpenFile> file;
    std::optional<FilePieces> stripped;
    bool copyable = inputSize > 0;
    if (copyable) {
        try {
            file.emplace(input.path);
            stripped = strippedOriginal(*file, input.type, input.orientation);
        } catch (const Error&) {
            copyable = false;
        }
    }
    if (!copyable || compressedSize < (stripped ? stripped->size() : inputSize))
        return ProcessingResult::forWrittenFile(placeCompressed());
    QString written;
    if (!stripped) {
        // Nothing was to go: the original's own bytes are kept, once they are still the ones compressed.
        if (settings.replaceOriginal)
            unchangedOriginal(input.path, settings)();
        written = settings.replaceOriginal ? input.path
                                           : placeOutputFile(m_writer, input.path, output, settings.previousOutput);
    } else {
        // Complete in the job's folder, and read back, before it takes any place, the original's above all.
        const JobTemporaryFolder folder(QStringLiteral("compress"));
        const QString kept = folder.filePath(QStringLiteral("kept"));
        bool made = true;
        try {
            stripped->writeTo(kept, *file, input.path);
        } catch (const Error&) {
            made = false;
        }
        file.reset();
        if (!made || !readsAsSamePicture(input.path, kept))
            return ProcessingResult::forWrittenFile(placeCompressed());
        if (settings.replaceOriginal) {
            m_writer.commitReplacing(kept, input.path, unchangedOriginal(input.path, settings, contentOfFile(kept)));
            written = input.path;
        } else {
            written = placeOutputFile(m_writer, kept, output, settings.previousOutput);
        }
    }
    ProcessingResult result = ProcessingResult::forWrittenFile(written);
    result.keptOriginal = true;
    return result;
}

ProcessingResult ImageCompressionService::compressWithImageIO(const QString& input, const ImageSource& source,
                                                              const QString& typeIdentifier,
                                                              const QString& output,
                                                              const CompressionSettings& settings) const {
    if (!canEncode(typeIdentifier))
        throw CompressionError(CompressionError::Case::CannotCreateImageDestination);
    auto image = source.decodeFirstImage();
    if (!image)
        throw CompressionError(CompressionError::Case::CannotReadImage, source.whyNotDecoded());
    EncodeOptions options;
    // A compressed file never loses transparency: a BMP keeps it in a 32-bit layout.
    options.keepTransparency = true;
    if (typeIdentifier == types::tiff || typeIdentifier == QLatin1String("image/tiff")) {
        // Full quality keeps TIFF lossless (LZW); anything less trades it for JPEG inside the TIFF, which holds
        // no alpha nor more pixels on a side than a JPEG: such a picture stays lossless.
        const bool lossless = settings.quality >= 100 || hasTransparentPixels(*image)
                              || !whyNotEncodable(types::jpeg, image->size()).isEmpty();
        options.tiffCompression = lossless ? TiffCompression::Lzw : TiffCompression::Jpeg;
        if (!lossless)
            options.lossyQuality = unitQuality(settings.quality);
    } else {
        options.lossyQuality = unitQuality(settings.quality);
    }
    options.iccProfile = source.properties().iccProfile;
    const auto encoded = encodeImage(std::move(*image), typeIdentifier, options);
    if (!encoded)
        throw CompressionError(CompressionError::Case::FailedToFinalize);
    return placeSmaller({input, typeIdentifier, source.properties().orientation}, *encoded, output, settings);
}

} // namespace kv
