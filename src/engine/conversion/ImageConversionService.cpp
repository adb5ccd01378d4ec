// SPDX-License-Identifier: MIT
#include "engine/conversion/ImageConversionService.h"

#include "engine/CameraRaw.h"
#include "engine/Errors.h"
#include "engine/FormatDetection.h"
#include "engine/OutputLocations.h"
#include "engine/OriginalAsRead.h"
#include "engine/OutputNames.h"
#include "engine/conversion/IcoWriter.h"
#include "engine/conversion/PngChunks.h"
#include "engine/conversion/PngRowConversion.h"
#include "engine/conversion/SvgSource.h"
#include "engine/jpeg/PngRowsToJpeg.h"
#include "platform/ContentTypes.h"
#include "platform/DecodeBudget.h"
#include "platform/JobTemporaryFolder.h"
#include "platform/Localization.h"
#include "platform/PlatformError.h"
#include "platform/UserFiles.h"
#include "platform/WriteReasons.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/JpegPlanesToWebP.h"
#include "platform/images/MetadataIo.h"
#include "platform/images/Orientation.h"
#include "platform/images/PngEncoder.h"
#include "platform/images/PngReader.h"
#include "platform/images/WebPCoder.h"

#include <QColorSpace>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace kv {
namespace {

// Quality as the encoders take it, 0 to 1 (not a number counts as the best).
double unitQuality(double quality) {
    if (std::isnan(quality))
        return 1.0;
    return std::clamp(quality / 100.0, 0.0, 1.0);
}

// A job's intermediate file; a failure names the temporary folder and the system's reason, never the file.
void writeIntermediate(const QString &path, const QByteArray &bytes) {
    try {
        writeIntermediateFile(path, bytes);
    } catch (const PlatformError &error) {
        throw ConversionError(ConversionError::Case::FailedToFinalize, error.message());
    }
}

QString lowerSuffix(const QString &path) {
    return QFileInfo(path).suffix().toLower();
}

// A plain PNG of the image, no metadata, coded small.
QByteArray encodePlainPNG(const QImage &image) {
    if (!canEncode(types::png))
        throw ConversionError(ConversionError::Case::CannotCreateImageDestination);
    const auto bytes = encodeImage(image, types::png, EncodeOptions{});
    if (!bytes)
        throw ConversionError(ConversionError::Case::FailedToFinalize);
    return *bytes;
}

// A plain PNG of the image for this job, the quantiser or the tracer to read, no metadata (the quantiser would
// drop it anyway), coded fast: its size matters only once it is kept (see codeSmall).
QByteArray encodeWorkingPNG(const QImage &image) {
    if (std::optional<QByteArray> fast = images::encodePng8Fast(image))
        return *fast;
    return encodePlainPNG(image);
}

// A working PNG that is to be kept after all, coded again the way that makes it smallest. Left as it is when
// that cannot be done (a layout the small coding does not take) or gains nothing.
void codeSmall(const QString &path) {
    const std::optional<QByteArray> fast = userfiles::tryRead(path);
    const std::optional<QImage> image = fast ? images::decodePng(*fast) : std::nullopt;
    std::optional<QByteArray> small;
    try {
        small = image ? images::encodePng8(*image) : std::nullopt;
    } catch (const PlatformError &) {
        return; // the working file is a whole PNG already
    }
    if (small && small->size() < fast->size())
        writeIntermediate(path, *small);
}

// The first image; `packed` asks for colour pixels without alpha as three bytes each where the decoder makes them
// so (the layout the WebP, HEIC and BMP encoders take without a copy), `narrow` for a PNG's narrow-range values
// as stored rather than widened.
QImage decodeFirst(const ImageSource &source, bool packed = false,
                   images::NarrowRange narrow = images::NarrowRange::Widened) {
    auto image = source.decodeFirstImage(narrow, packed);
    if (!image || image->isNull())
        throw ConversionError(ConversionError::Case::CannotReadImage, source.whyNotDecoded());
    return *image;
}

// A picture larger than the target format holds is refused from its header, before its pixels are decoded or
// wait for memory, with the reason for the decoded (upright) picture.
void refuseOverSides(const QString &typeIdentifier, const ImageProperties &properties) {
    const QString tooLarge =
        whyNotEncodable(typeIdentifier, images::uprightSize(properties.pixelSize, properties.orientation));
    if (!tooLarge.isEmpty())
        throw ConversionError(ConversionError::Case::FailedToFinalize, tooLarge);
}

// Opens the file the conversion reads, or says why it cannot.
ImageSource openSource(const QString &path) {
    QString whyNot;
    std::optional<ImageSource> source = ImageSource::open(path, &whyNot);
    if (!source)
        throw ConversionError(ConversionError::Case::CannotReadImage, whyNot);
    return std::move(*source);
}

} // namespace

ImageConversionService::ImageConversionService()
    : ImageConversionService(WebPCoder::shared(), PngquantService(), MozjpegService(), VtracerService()) {}

ImageConversionService::ImageConversionService(const WebPCoder &webPCoder, PngquantService pngquant,
                                               MozjpegService mozjpeg, VtracerService vtracer, SafeWrite writer)
    : m_webPCoder(webPCoder), m_pngquant(std::move(pngquant)), m_mozjpeg(std::move(mozjpeg)),
      m_vtracer(std::move(vtracer)), m_writer(std::move(writer)) {}

bool ImageConversionService::isSVGFile(const QString &path) { return kv::isSVGFile(path); }

QImage ImageConversionService::renderSVG(const QString &path, double width, double height) {
    return kv::renderSVG(path, width, height);
}

int ImageConversionService::jpegQuality(double quality) {
    if (std::isnan(quality))
        return 100;
    return int(std::lround(std::clamp(quality, 0.0, 100.0)));
}

ProcessingResult ImageConversionService::convert(const QString &inputPath, const ConversionSettings &given) const {
    const QString input = QFileInfo(inputPath).absoluteFilePath();
    refuseCameraRaw<ConversionError>(input);
    ConversionSettings settings = given;
    // Before anything is read: whatever is read is then of this file or found changed.
    if (settings.originalAsRead.isEmpty())
        settings.originalAsRead = originalBeforeReading(input, settings.replaceOriginal);
    return onOriginalAsRead<ConversionError>(input, settings.originalAsRead,
                                             ConversionError::Case::ChangedWhileConverting,
                                             [&] { return convertAsRead(input, settings); });
}

ProcessingResult ImageConversionService::convertAsRead(const QString &input,
                                                       const ConversionSettings &settings) const {
    // Only a regular file goes on: a FIFO would keep a reader waiting for a writer.
    if (!userfiles::isRegularFile(input))
        throw ConversionError(ConversionError::Case::CannotReadImage, userfiles::whyUnreadable(input, errno));
    // A large PNG (one image) becomes a JPEG, TIFF or BMP a row at a time, its file never read whole: it is
    // not opened here.
    if (!isSVGFile(input)) {
        if (settings.targetFormat == ImageFormat::Jpeg && jpeg::rowByRowPngSize(input))
            return convertToJPEG(input, input, outputPath(input, ImageFormat::Jpeg, settings), settings);
        if (std::optional<PngRowConversion> rows = PngRowConversion::open(input, settings.targetFormat,
                                                                           settings.preserveMetadata)) {
            const QString output = outputPath(input, settings.targetFormat, settings);
            const JobTemporaryFolder job(QStringLiteral("convert"));
            const QString finished = job.filePath(QStringLiteral("output.") + QFileInfo(output).suffix());
            rows->write(finished);
            return place(input, finished, output, settings);
        }
    }
    // Every route writes one image: replacing an animation or a multi-page file would lose the other frames.
    std::optional<ImageSource> original;
    if (settings.replaceOriginal && !isSVGFile(input)) {
        original = openSource(input);
        if (original->properties().frameCount > 1)
            throw ConversionError(ConversionError::Case::MultiframeNotSupported);
    }
    if (settings.targetFormat == ImageFormat::Svg)
        return convertToSVG(input, outputPath(input, ImageFormat::Svg, settings), settings);

    const JobTemporaryFolder job(QStringLiteral("convert"));
    QString working = input;
    bool rendered = false;
    if (isSVGFile(input)) {
        const QImage image = renderSVG(input, 1024, 1024);
        working = job.filePath(QStringLiteral("rendered.png"));
        writeIntermediate(working, encodeWorkingPNG(image));
        rendered = true;
    }
    // The input opened above is not read again.
    std::optional<ImageSource> source = original ? std::move(original) : openSource(working);
    const QString type = contentTypeIdentifier(settings.targetFormat);
    refuseOverSides(type, source->properties());
    // Held until the job ends: large images wait for memory rather than fail for want of it.
    const DecodeBudget::Ticket memory = DecodeBudget::shared().admit(source->decodingBytes());
    const QString output = outputPath(input, settings.targetFormat, settings);

    switch (settings.targetFormat) {
    case ImageFormat::Png:
        return convertToPNG(input, *source, output, settings, rendered);
    case ImageFormat::Jpeg:
        if (!rendered && source->typeIdentifier() == types::svg) {
            // A drawing under another name is drawn here, under the memory already held for it: the JPEG route
            // would open it again and wait for that memory a second time, for ever once the budget is full.
            working = job.filePath(QStringLiteral("rendered.png"));
            writeIntermediate(working, encodeWorkingPNG(decodeFirst(*source)));
        }
        source->releaseFileBytes(); // the JPEG route reads the file itself
        return convertToJPEG(input, working, output, settings);
    case ImageFormat::WebP:
        return convertToWebP(input, *source, output, settings, rendered);
    case ImageFormat::Ico:
        return convertToICO(input, *source, output, settings);
    case ImageFormat::Svg:
        break;
    case ImageFormat::Heic:
    case ImageFormat::Tiff:
    case ImageFormat::Bmp: {
        // By content: a PNG that merely carries a .webp name is read like any PNG.
        const QString sourceType = source->typeIdentifier();
        if (sourceType == types::webp || sourceType == QLatin1String("public.webp"))
            return convertWebPSource(input, *source, output, type, settings);
        return convertWithImageIO(input, *source, output, type, settings, rendered);
    }
    }
    throw ConversionError(ConversionError::Case::UnsupportedFormat);
}

QString ImageConversionService::outputPath(const QString &inputPath, ImageFormat target,
                                           const ConversionSettings &settings) const {
    const QFileInfo input(inputPath);
    QString base = input.fileName();
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        base.truncate(dot);
    const QString name = base + QLatin1Char('.') + fileExtension(target);
    if (settings.replaceOriginal)
        return input.absoluteDir().filePath(name);
    const std::optional<QString> folder = settings.outputFolder ? settings.outputFolder : defaultOutputFolder();
    if (!folder || folder->isEmpty())
        throw ConversionError(ConversionError::Case::CannotCreateDestinationData);
    const QString absoluteFolder = QDir(*folder).absolutePath();
    SafeWrite::makeFolder(absoluteFolder);
    return QDir(absoluteFolder).filePath(name);
}

ProcessingResult ImageConversionService::place(const QString &input, const QString &finished, const QString &output,
                                               const ConversionSettings &settings) const {
    if (!settings.replaceOriginal)
        return ProcessingResult::forWrittenFile(placeOutputFile(m_writer, finished, output, settings.previousOutput));
    try {
        std::function<void()> placing;
        if (settings.beforePlacing)
            placing = [note = settings.beforePlacing, finished] { note(userfiles::contentNoteOfFile(finished)); };
        m_writer.replaceInput(input, finished, output,
                              unchangedSinceRead<ConversionError>(input, settings.originalAsRead,
                                                                  ConversionError::Case::ChangedWhileConverting,
                                                                  std::move(placing)));
    } catch (const PlatformError &error) {
        // Another file already has the new name: it is not ours to replace, and the input stays.
        if (error.code() == EEXIST)
            throw PlatformError(L("error_output_exists").arg(QFileInfo(output).fileName()), EEXIST);
        throw;
    }
    return ProcessingResult::forWrittenFile(output);
}

ProcessingResult ImageConversionService::placeBytes(const QString &input, const QByteArray &bytes,
                                                    const QString &output, const ConversionSettings &settings) const {
    if (!settings.replaceOriginal)
        return ProcessingResult::forWrittenFile(placeOutputBytes(m_writer, bytes, output, settings.previousOutput));
    const JobTemporaryFolder job(QStringLiteral("convert"));
    const QString finished = job.filePath(QStringLiteral("output.") + QFileInfo(output).suffix());
    writeIntermediate(finished, bytes);
    return place(input, finished, output, settings);
}

ProcessingResult ImageConversionService::convertToPNG(const QString &input, ImageSource &source,
                                                      const QString &output, const ConversionSettings &settings,
                                                      bool rendered) const {
    QImage image = decodeFirst(source, true, images::NarrowRange::AsStored);
    const QSize size = image.size();
    // The pixels keep their colour space; the profile is added back after quantising.
    image.setColorSpace(QColorSpace());
    const JobTemporaryFolder job(QStringLiteral("convert"));
    const QString intermediate = job.filePath(QStringLiteral("intermediate.png"));
    writeIntermediate(intermediate, encodeWorkingPNG(image));
    // The quantiser reads the intermediate file: neither the picture nor the source's bytes are held meanwhile.
    image = QImage();
    source.releaseFileBytes();
    const QString quantised = quantisedOrLossless(intermediate, job.filePath(QStringLiteral("quantised.png")),
                                                  settings.quality);

    const ImageProperties &properties = source.properties();
    const QByteArray exif = settings.preserveMetadata && !rendered
                                ? images::uprightExifBlock(properties.metadata, size)
                                : QByteArray();
    // A gamma stated by chunks alone is stated again the same way, and a cICP chunk goes back over the values it
    // describes, kept as stored: readers show the picture as they showed it.
    if (!exif.isEmpty() || !properties.iccProfile.isEmpty() || !properties.pngColourChunks.isEmpty()
        || !properties.pngCicp.isEmpty()) {
        const auto withMetadata = png::withMetadata(userfiles::read(quantised), exif, properties.iccProfile,
                                                    properties.pngColourChunks, properties.pngCicp);
        if (!withMetadata)
            throw ConversionError(ConversionError::Case::FailedToFinalize);
        return placeBytes(input, *withMetadata, output, settings);
    }
    return place(input, quantised, output, settings);
}

QString ImageConversionService::quantisedOrLossless(const QString &plainPng, const QString &quantised,
                                                    double quality) const {
    const auto range = PngquantService::qualityRange(quality);
    try {
        return m_pngquant.compress(plainPng, quantised, range.lower, range.upper);
    } catch (const CompressionError &error) {
        // A photo has too many colours for the range: the user asked for a PNG, and the lossless one is it,
        // coded small now that it is kept.
        if (error.kind() == CompressionError::Case::PngquantQualityTooLow) {
            codeSmall(plainPng);
            return plainPng;
        }
        throw;
    }
}

ProcessingResult ImageConversionService::convertToJPEG(const QString &input, const QString &workingSource,
                                                       const QString &output,
                                                       const ConversionSettings &settings) const {
    // One lossy pass: the decoded pixels are encoded directly (a JPEG source is decoded from its own data).
    const bool keepMetadata = settings.preserveMetadata && lowerSuffix(input) != QLatin1String("svg")
                              && QFileInfo(workingSource).absoluteFilePath() == QFileInfo(input).absoluteFilePath();
    const JobTemporaryFolder job(QStringLiteral("convert"));
    const QString finished = m_mozjpeg.convertToJPEG(workingSource, job.filePath(QStringLiteral("output.jpg")),
                                                     jpegQuality(settings.quality), keepMetadata);
    return place(input, finished, output, settings);
}

ProcessingResult ImageConversionService::convertToWebP(const QString &input, ImageSource &source,
                                                       const QString &output, const ConversionSettings &settings,
                                                       bool rendered) const {
    const ImageProperties &properties = source.properties();
    refuseOverSides(types::webp, properties);
    const auto exifFor = [&](QSize upright) {
        return settings.preserveMetadata && !rendered ? images::uprightExifBlock(properties.metadata, upright)
                                                      : QByteArray();
    };
    // An upright photo JPEG goes to the encoder as the planes it stores, without an RGB picture in between.
    if (source.typeIdentifier() == types::jpeg && properties.orientation == 1) {
        images::JpegPlanesWebP planes = images::jpegPlanesToWebP(
            source.fileBytes(), unitQuality(settings.quality), properties.colourProfile(), exifFor(properties.pixelSize));
        if (planes.outcome == images::JpegPlanesOutcome::Encoded)
            source.releaseFileBytes();
        switch (planes.outcome) {
        case images::JpegPlanesOutcome::Encoded: return placeBytes(input, planes.file, output, settings);
        case images::JpegPlanesOutcome::Damaged:
            throw ConversionError(ConversionError::Case::CannotReadImage, source.whyNotDecoded());
        case images::JpegPlanesOutcome::EncodeFailed: throw ConversionError(ConversionError::Case::FailedToFinalize);
        case images::JpegPlanesOutcome::NotTaken: break; // decoded the general way below
        }
    }
    QImage image = decodeFirst(source, true);
    source.releaseFileBytes(); // decoded: the file's bytes are not held through the encoding
    const QString tooLarge = WebPCoder::whyNotEncodable(image.size());
    if (!tooLarge.isEmpty())
        throw ConversionError(ConversionError::Case::FailedToFinalize, tooLarge);
    const QByteArray exif = exifFor(image.size());
    image = inSrgbUnlessProfiled(std::move(image), properties.colourProfile());
    // Handed over: the coder lets go of the pixels once it has its own copy, before the encoding.
    const auto bytes =
        m_webPCoder.encode(std::move(image), unitQuality(settings.quality), properties.colourProfile(), exif);
    if (!bytes)
        throw ConversionError(ConversionError::Case::FailedToFinalize);
    return placeBytes(input, *bytes, output, settings);
}

ProcessingResult ImageConversionService::convertToICO(const QString &input, ImageSource &source,
                                                      const QString &output, const ConversionSettings &settings) const {
    // The quantiser drops the working file's colour statement: a colour space stated without a profile (a PNG's
    // gamma) goes into the values. A cICP chunk goes back only over values as stored: always where it decides
    // the colours itself, as in a PNG converted from it, and otherwise where nothing turned them.
    const ImageProperties &properties = source.properties();
    QImage image = decodeFirst(source, false, images::NarrowRange::AsStored);
    QByteArray cicp = properties.pngCicp;
    if (properties.pngCicpDecides) {
        image.setColorSpace(QColorSpace()); // nothing is to turn the values by it on the way
    } else {
        const QColorSpace stored = image.colorSpace();
        image = inSrgbUnlessProfiled(std::move(image), properties.colourProfile());
        if (image.colorSpace() != stored)
            cicp.clear();
    }
    int side = image.width();
    if (!ico::isIconSize(image)) {
        image = ico::resizeForIco(image, 256, 256);
        side = 256;
    }
    const JobTemporaryFolder job(QStringLiteral("convert"));
    const QString intermediate = job.filePath(QStringLiteral("icon.png"));
    writeIntermediate(intermediate, encodeWorkingPNG(image));
    image = QImage();
    source.releaseFileBytes();
    const QString quantised = quantisedOrLossless(intermediate, job.filePath(QStringLiteral("quantised.png")),
                                                  settings.quality);
    QByteArray png = userfiles::read(quantised);
    if (!cicp.isEmpty()) {
        const std::optional<QByteArray> stated = png::withMetadata(png, {}, {}, {}, cicp);
        if (!stated)
            throw ConversionError(ConversionError::Case::FailedToFinalize);
        png = *stated;
    }
    return placeBytes(input, ico::icoContainer(png, side), output, settings);
}

ProcessingResult ImageConversionService::convertWebPSource(const QString &input, const ImageSource &source,
                                                           const QString &output, const QString &typeIdentifier,
                                                           const ConversionSettings &settings) const {
    // Through the reader, so that the file's EXIF orientation is applied like any other source's; its metadata
    // travels like theirs too.
    if (source.typeIdentifier() != types::webp)
        throw ConversionError(ConversionError::Case::CannotReadImage);
    return encodeAndPlace(input, decodeFirst(source), &source, output, typeIdentifier, settings);
}

ProcessingResult ImageConversionService::convertWithImageIO(const QString &input, const ImageSource &source,
                                                            const QString &output, const QString &typeIdentifier,
                                                            const ConversionSettings &settings, bool rendered) const {
    // HEIC and BMP take three bytes a pixel; a TIFF keeps what the source has.
    const bool packed = typeIdentifier == types::heic || typeIdentifier == types::bmp;
    return encodeAndPlace(input, decodeFirst(source, packed), rendered ? nullptr : &source, output, typeIdentifier,
                          settings);
}

ProcessingResult ImageConversionService::encodeAndPlace(const QString &input, QImage image,
                                                        const ImageSource *metadataSource, const QString &output,
                                                        const QString &typeIdentifier,
                                                        const ConversionSettings &settings) const {
    if (!canEncode(typeIdentifier))
        throw ConversionError(ConversionError::Case::CannotCreateImageDestination);
    EncodeOptions options;
    if (typeIdentifier == types::jpeg || typeIdentifier == types::heic || typeIdentifier == types::webp)
        options.lossyQuality = unitQuality(settings.quality);
    if (metadataSource) {
        const ImageProperties &properties = metadataSource->properties();
        options.iccProfile = properties.colourProfile();
        options.cicp = properties.pngCicp;
        if (settings.preserveMetadata && !properties.metadata.isEmpty())
            options.metadata = properties.metadata;
    }
    const auto bytes = encodeImage(std::move(image), typeIdentifier, options);
    if (!bytes)
        throw ConversionError(ConversionError::Case::FailedToFinalize);
    return placeBytes(input, *bytes, output, settings);
}

ProcessingResult ImageConversionService::convertToSVG(const QString &input, const QString &output,
                                                      const ConversionSettings &settings) const {
    const JobTemporaryFolder job(QStringLiteral("convert"));
    // The tracer gets pixels this engine decoded, upright, within its limits and with its checks of damaged
    // data, written as a plain PNG into the job's folder; it never reads the user's file itself.
    QImage prepared;
    DecodeBudget::Ticket memory;
    if (isSVGFile(input)) {
        prepared = renderSVG(input, 1024, 1024);
    } else {
        const ImageSource source = openSource(input);
        memory = DecodeBudget::shared().admit(source.decodingBytes());
        prepared = decodeFirst(source);
    }
    const QString working = job.filePath(QStringLiteral("source.png"));
    writeIntermediate(working, encodeWorkingPNG(prepared));
    prepared = QImage();

    QString traced;
    try {
        traced = m_vtracer.vectorize(working, job.filePath(QStringLiteral("traced.svg")), settings.quality);
    } catch (const VtracerError &error) {
        switch (error.kind()) {
        case VtracerError::Case::VtracerNotFound:
            throw ConversionError(ConversionError::Case::VtracerNotFound, error.reason());
        case VtracerError::Case::VtracerFailed:
            throw ConversionError(ConversionError::Case::VtracerFailed, error.reason());
        case VtracerError::Case::InvalidInput:
            throw ConversionError(ConversionError::Case::InvalidInput, error.reason());
        case VtracerError::Case::CannotCreateOutput:
            throw ConversionError(ConversionError::Case::CannotCreateOutput, error.reason());
        }
        throw;
    }
    return place(input, traced, output, settings);
}

QString ImageConversionService::detectFormat(const QString &path) { return kv::detectFormat(path); }

} // namespace kv
