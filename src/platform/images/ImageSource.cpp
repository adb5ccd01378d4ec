// SPDX-License-Identifier: MIT
#include "platform/images/ImageSource.h"
#include "platform/images/TiffPages.h"

#include "platform/ContentTypes.h"
#include "platform/DecodeBudget.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PlatformError.h"
#include "platform/UserFiles.h"
#include "platform/images/BmpDecoder.h"
#include "platform/images/BmpLayout.h"
#include "platform/images/CutShort.h"
#include "platform/images/DecodeLimits.h"
#include "platform/images/GifDecoder.h"
#include "platform/images/HeifBoxes.h"
#include "platform/images/HeifDecoder.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/JpegDecoder.h"
#include "platform/images/MetadataIo.h"
#include "platform/images/Orientation.h"
#include "platform/images/PngMetadata.h"
#include "platform/images/PngReader.h"
#include "platform/images/SvgRasterizer.h"
#include "platform/images/TiffCmyk.h"
#include "platform/images/TiffSupport.h"
#include "platform/images/WebPCoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include <webp/decode.h>
#include <webp/demux.h>

namespace kv {

struct ImageSource::Data {
    QByteArray bytes;
    QString type;
    ImageProperties properties;
    qint64 decoderBytes = 0; // what the decoder holds beside the picture it makes
    QString drawingFault;    // why the drawing could not be drawn, once it could not
};

namespace {

const QString avifType = QStringLiteral("public.avif");

// Qt's format names for the types Qt's readers decode.
QByteArray qtFormatOf(const QString& type) {
    if (type == types::png)
        return "png";
    if (type == types::ico)
        return "ico";
    if (type == types::tiff)
        return "tiff";
    return {};
}

bool isHeifFamily(const QString& type) {
    return type == types::heic || type == types::heif || type == avifType;
}

void raiseQtAllocationLimit() {
    static std::once_flag once;
    // Qt's own guard (256 MB by default) would refuse images our limits allow; ours are checked first.
    std::call_once(once, [] { QImageReader::setAllocationLimit(int(images::maxPixelCount * 8 / (1024 * 1024)) + 1); });
}

// The file's bytes for Qt's readers. A damaged file can point a reader past its end; such a seek fails here as
// it fails in QBuffer, without the warning QBuffer writes on standard error.
class ReadBytes : public QBuffer {
public:
    bool seek(qint64 position) override { return position >= 0 && position <= size() && QBuffer::seek(position); }
};

struct QtReader {
    ReadBytes buffer;
    QImageReader reader;
    QtReader(const QByteArray& bytes, const QByteArray& format) {
        raiseQtAllocationLimit();
        // Qt's TIFF reader calls the libtiff this process opens for its own TIFF work, whose default handlers
        // write what it finds wrong in a file on standard error: they are silenced before Qt's reader runs.
        if (format == "tiff")
            images::initialiseTiff();
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat(format);
        reader.setAutoTransform(false); // orientation is applied once, by us
        reader.setDecideFormatFromContent(false);
    }
};

bool probeQt(const QByteArray& bytes, const QByteArray& format, ImageProperties& properties) {
    QtReader qt(bytes, format);
    if (!qt.reader.canRead())
        return false;
    properties.pixelSize = qt.reader.size();
    if (!images::withinDecodeLimits(properties.pixelSize))
        return false;
    properties.hasAlpha = QImage::toPixelFormat(qt.reader.imageFormat()).alphaUsage() == QPixelFormat::UsesAlpha;
    properties.frameCount = std::max(1, qt.reader.imageCount());
    if (format == "tiff")
        properties.frameCount = std::max(properties.frameCount, images::tiffPageCount(bytes));
    return true;
}

// A BMP's sides can be past what an int holds (a height of -2^31 is 2^31 rows): one over the limits is refused
// here, with its real sides.
bool probeBmp(const QByteArray& bytes, ImageProperties& properties, QString& whyNot) {
    const std::optional<images::BmpLayout> layout = images::readBmpLayout(bytes);
    if (!layout)
        return false;
    const auto side = [](qint64 pixels) { return int(std::min<qint64>(pixels, std::numeric_limits<int>::max())); };
    properties.pixelSize = QSize(side(layout->width), side(layout->height));
    properties.hasAlpha = layout->hasAlpha();
    properties.iccProfile = bytes.mid(layout->profileAt, layout->profileBytes);
    if (!images::withinDecodeLimits(layout->width, layout->height)) {
        whyNot = ImageSource::overLimitsReason(layout->width, layout->height);
        return false;
    }
    return layout->isDecoded();
}

bool probeGif(const QByteArray& bytes, ImageProperties& properties) {
    const std::optional<images::GifFacts> facts = images::probeGif(bytes);
    if (!facts)
        return false;
    properties.pixelSize = facts->size;
    properties.hasAlpha = facts->hasAlpha;
    properties.frameCount = facts->frameCount;
    return images::withinDecodeLimits(properties.pixelSize);
}

bool probeWebP(const QByteArray& bytes, ImageProperties& properties) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), &features) !=
        VP8_STATUS_OK)
        return false;
    properties.pixelSize = QSize(features.width, features.height);
    properties.hasAlpha = features.has_alpha != 0;
    const WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    if (WebPDemuxer* demuxer = WebPDemux(&data)) {
        properties.frameCount = std::max(1, int(WebPDemuxGetI(demuxer, WEBP_FF_FRAME_COUNT)));
        WebPDemuxDelete(demuxer);
    }
    return images::withinDecodeLimits(properties.pixelSize);
}

// The metadata comes from the chunks the reader kept, not the whole file: what was passed over stays unread.
bool probePng(const QByteArray& bytes, ImageProperties& properties, std::optional<images::MetadataReading>& metadata) {
    const std::optional<images::PngFacts> facts = images::pngFacts(bytes);
    if (!facts)
        return false;
    properties.pixelSize = facts->size;
    properties.hasAlpha = facts->hasAlpha;
    properties.passedOver = facts->passedOver;
    properties.pngColourChunks = facts->colourChunks;
    properties.frameCount = facts->frameCount;
    properties.pngCicp = facts->cicp;
    properties.pngCicpProfile = facts->cicpProfile;
    properties.pngCicpDecides = facts->cicpDecides;
    properties.pngNarrowRange = facts->narrowRange;
    if (!images::withinDecodeLimits(properties.pixelSize))
        return false;
    metadata = images::readPngMetadata(*facts);
    return true;
}

bool probeSvg(const QByteArray& bytes, ImageProperties& properties, QString& whyNot) {
    // The size is read from the parsed document: a parse of its own, under the decode budget like any other.
    const std::optional<SvgRasterizer> drawing =
        SvgRasterizer::fromDocument(bytes, QString(), 0, DecodeBudget::shared(), &whyNot);
    if (!drawing)
        return false;
    const QSizeF natural = drawing->naturalSize();
    // Fractional sizes round up so that no part of the drawing is cut off.
    const auto pixels = [](double side) { return side > 0 ? int(std::ceil(std::min(side, 1.0e6))) : 0; };
    properties.pixelSize = QSize(pixels(natural.width()), pixels(natural.height()));
    properties.hasAlpha = true;
    return true;
}

// Reads what the file says about itself without decoding its pixels; false when its header is unreadable.
// `metadata` gets the metadata where the format's reader finds it in parts of the file (a HEIF file's EXIF
// block, a PNG's chunks) rather than the metadata library in the whole file. `whyNot` gets a reason where the
// reader gives one of its own (a drawing, a BMP's sides past an int).
bool probe(const QByteArray& bytes, const QString& type, ImageProperties& properties,
           std::optional<images::MetadataReading>& metadata, QString& whyNot) {
    if (type == types::svg)
        return probeSvg(bytes, properties, whyNot);
    if (isHeifFamily(type)) {
        const auto heif = images::probeHeif(bytes);
        if (heif)
            properties.pixelSize = heif->storedSize;
        if (!heif || !images::withinDecodeLimits(heif->storedSize))
            return false;
        properties.orientation = heif->orientation;
        properties.hasAlpha = heif->hasAlpha;
        properties.frameCount = heif->imageCount;
        properties.iccProfile = heif->iccProfile;
        metadata = images::readExifBlock(heif->exifBlock);
        return true;
    }
    if (type == types::webp)
        return probeWebP(bytes, properties);
    if (type == types::png)
        return probePng(bytes, properties, metadata);
    if (type == types::bmp)
        return probeBmp(bytes, properties, whyNot);
    if (type == types::gif)
        return probeGif(bytes, properties);
    if (type == types::jpeg) {
        const auto size = images::jpegPixelSize(bytes);
        if (size)
            properties.pixelSize = *size;
        return size && images::withinDecodeLimits(*size);
    }
    return probeQt(bytes, qtFormatOf(type), properties);
}

// Why a file whose pixels are stored in a coding no reader here decodes is refused: a BMP compressed as JPEG,
// PNG or the OS/2 Huffman coding or with 64-bit pixels, a HEIF image in a coding the installed libheif has no
// decoder for. Nothing for the codings that are decoded, whose refusal means damage.
std::optional<QString> codingNotDecoded(const QByteArray& bytes, const QString& type) {
    if (type == types::bmp) {
        const std::optional<images::BmpLayout> layout = images::readBmpLayout(bytes);
        if (layout && layout->coding == images::BmpLayout::Coding::Linear64)
            return L("reason_bmp_64_bit_not_read");
        if (layout && layout->coding == images::BmpLayout::Coding::Other)
            return L("reason_bmp_compression_not_read");
        return std::nullopt;
    }
    if (!isHeifFamily(type))
        return std::nullopt;
    static const QByteArrayList decoded = {"hvc1", "av01", "grid", "iden", "iovl"};
    const QByteArray coding = images::heifPrimaryItemType(bytes);
    const auto printable = [](char c) { return c >= ' ' && c <= '~'; };
    if (coding.size() != 4 || !std::all_of(coding.begin(), coding.end(), printable) || decoded.contains(coding))
        return std::nullopt;
    if (coding == "unci") // samples stored as they are, or with a general-purpose compression
        return L("reason_heif_uncompressed");
    return L("reason_heif_coding_not_decoded").arg(QString::fromLatin1(coding));
}

// Why a TIFF whose first directory is not its picture is refused: every reader here reads that directory alone,
// and would make a camera's preview, or a scan's reduced copy, of the whole file. Nothing for any other file.
std::optional<QString> previewFirstRefusal(const QByteArray& bytes, const QString& type) {
    if (type != types::tiff)
        return std::nullopt;
    const std::optional<images::TiffFirstDirectory> first = images::tiffFirstDirectory(bytes);
    if (!first || first->isThePicture())
        return std::nullopt;
    if (first->cameraRaw)
        return L("reason_camera_raw_content");
    const QLocale locale;
    return L("reason_tiff_preview_first").arg(locale.toString(first->width), locale.toString(first->height));
}

std::optional<QImage> decodeQt(const QByteArray& bytes, const QByteArray& format) {
    QtReader qt(bytes, format);
    if (!images::withinDecodeLimits(qt.reader.size()))
        return std::nullopt;
    QImage image;
    if (!qt.reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> decodeStored(const QByteArray& bytes, const QString& type, QSize storedAtLeast, bool packed,
                                   images::NarrowRange narrow) {
    if (isHeifFamily(type))
        return images::decodeHeif(bytes, storedAtLeast); // upright: the decoder turns the picture itself
    if (type == types::webp)
        return WebPCoder::shared().decode(bytes);
    if (type == types::jpeg)
        return images::decodeJpeg(bytes, storedAtLeast,
                                  packed ? images::JpegPixels::Rgb : images::JpegPixels::Rgbx);
    if (type == types::png)
        return images::decodePng(bytes, narrow);
    if (type == types::bmp)
        return images::decodeBmp(bytes);
    if (type == types::gif)
        return images::decodeGif(bytes);
    if (type == types::tiff) {
        if (std::optional<QImage> deepCmyk = images::decodeDeepCmykTiff(bytes))
            return deepCmyk; // a page Qt's reader refuses
    }
    return decodeQt(bytes, qtFormatOf(type));
}

} // namespace

ImageSource::ImageSource(std::unique_ptr<Data> data) : d(std::move(data)) {}
ImageSource::~ImageSource() = default;
ImageSource::ImageSource(ImageSource&&) noexcept = default;
ImageSource& ImageSource::operator=(ImageSource&&) noexcept = default;

namespace {

// Enough of any format's start to recognise it.
constexpr qint64 sniffedBytes = 4096;

void tell(QString* whyNot, const QString& reason) {
    if (whyNot)
        *whyNot = reason;
}

} // namespace

QString ImageSource::overLimitsReason(QSize pixelSize) {
    return overLimitsReason(pixelSize.width(), pixelSize.height());
}

QString ImageSource::overLimitsReason(qint64 width, qint64 height) {
    const QLocale locale;
    return L("reason_over_pixel_limits")
        .arg(locale.toString(width), locale.toString(height), locale.toString(images::maxSide),
             locale.toString(images::maxPixelCount));
}

QString ImageSource::damagedDataReason() { return L("reason_damaged_data"); }

QString ImageSource::dataEndsEarlyReason() { return L("reason_data_ends_early"); }

QString ImageSource::whyNotDecoded() const {
    if (!d->drawingFault.isEmpty())
        return d->drawingFault;
    const bool cut = !d->bytes.isEmpty() && images::endsEarly(d->bytes, d->type);
    if (cut)
        return dataEndsEarlyReason();
    return codingNotDecoded(d->bytes, d->type).value_or(damagedDataReason());
}

QString ImageSource::whyNotDecoded(const QString& path) {
    return images::fileEndsEarly(path) ? dataEndsEarlyReason() : damagedDataReason();
}

std::optional<ImageSource> ImageSource::open(const QString& path, QString* whyNot) {
    // Only regular files: opening a FIFO or a device would block the job or read without end. The start
    // decides whether the rest is read at all: a large file that is no image costs a few kilobytes.
    QByteArray bytes;
    QString passedOver;
    try {
        userfiles::OpenFile file(path);
        const QString type = imageTypeOfData(file.head(sniffedBytes));
        if (type.isEmpty()) {
            tell(whyNot, L("reason_not_an_image"));
            return std::nullopt;
        }
        // The chunks of a large PNG that no reader reads are not read here either (a smaller file cannot hold
        // one over the limit, and is read whole, once).
        std::optional<images::KeptPng> kept;
        if (type == types::png && file.size() > images::largestPngChunk)
            kept = images::pngWithoutPassedOver(
                [&file](qint64 offset, qint64 length) { return file.readAt(offset, length); });
        if (kept) {
            bytes = std::move(kept->bytes);
            passedOver = kept->passedOver;
        } else {
            bytes = file.readAll();
        }
    } catch (const PlatformError& error) {
        tell(whyNot, userfiles::whyUnreadable(path, error.code()));
        return std::nullopt;
    }
    std::optional<ImageSource> source = fromData(std::move(bytes), whyNot);
    if (source && !passedOver.isEmpty())
        source->d->properties.passedOver = passedOver;
    if (source && !source->properties().passedOver.isEmpty())
        log::line(QStringLiteral("Passed over in %1: %2").arg(path, source->properties().passedOver));
    return source;
}

std::optional<ImageSource> ImageSource::fromData(QByteArray bytes, QString* whyNot) {
    const QString type = imageTypeOfData(bytes.left(sniffedBytes));
    if (type.isEmpty()) {
        tell(whyNot, L("reason_not_an_image"));
        return std::nullopt;
    }
    if (const std::optional<QString> refusal = previewFirstRefusal(bytes, type)) {
        tell(whyNot, *refusal);
        return std::nullopt;
    }
    auto data = std::make_unique<Data>();
    data->type = type;
    data->bytes = std::move(bytes);
    std::optional<images::MetadataReading> metadata;
    QString whyRefused;
    if (!probe(data->bytes, type, data->properties, metadata, whyRefused)) {
        const QSize size = data->properties.pixelSize;
        const bool overLimits = size.width() > 0 && size.height() > 0 && !images::withinDecodeLimits(size);
        if (whyRefused.isEmpty())
            whyRefused = overLimits                                                  ? overLimitsReason(size)
                         : images::endsEarly(data->bytes, type)                      ? dataEndsEarlyReason()
                         : type == types::gif && images::gifHoldsNoImage(data->bytes) ? L("reason_gif_no_image")
                         : codingNotDecoded(data->bytes, type).value_or(L("reason_damaged_header"));
        tell(whyNot, whyRefused);
        return std::nullopt;
    }
    if (type == types::svg)
        data->decoderBytes = images::svgDocumentBytes(data->bytes);
    else if (type == types::tiff)
        data->decoderBytes = images::deepCmykTiffBufferBytes(data->bytes).value_or(0);
    // Where the reader would fill in what a cut file lacks and report success, the cut is found here.
    if (images::readerFillsInMissingData(type) && images::endsEarly(data->bytes, type)) {
        tell(whyNot, dataEndsEarlyReason());
        return std::nullopt;
    }
    if (type != types::svg) {
        images::MetadataReading reading = metadata ? std::move(*metadata) : images::readMetadata(data->bytes);
        data->properties.metadata = std::move(reading.metadata);
        if (data->properties.iccProfile.isEmpty())
            data->properties.iccProfile = reading.iccProfile;
        if (data->type == types::webp && data->properties.iccProfile.isEmpty())
            data->properties.iccProfile = WebPCoder::iccProfileOf(data->bytes);
        // A HEIF file turns itself upright; an EXIF orientation inside it is not applied a second time.
        if (!isHeifFamily(type))
            data->properties.orientation = reading.orientation;
    }
    return ImageSource(std::move(data));
}

QString ImageSource::typeIdentifier() const {
    return d->type;
}

const ImageProperties& ImageSource::properties() const {
    return d->properties;
}

std::optional<QImage> ImageSource::decodeFirstImage() const {
    return decodeFirstImage(QSize());
}

std::optional<QImage> ImageSource::decodeFirstImagePacked() const {
    return decode(QSize(), true);
}

qint64 ImageSource::decodingBytes() const {
    return DecodeBudget::bytesFor(d->properties.pixelSize) + d->decoderBytes;
}

const QByteArray& ImageSource::fileBytes() const {
    return d->bytes;
}

void ImageSource::releaseFileBytes() {
    d->bytes = QByteArray();
}

std::optional<QImage> ImageSource::drawStored() const {
    // A drawing that declares no size has no natural pixels; callers that want one pick a box.
    if (d->properties.pixelSize.isEmpty())
        return std::nullopt;
    // Within the caller's share of the budget, which decodingBytes() told it.
    std::optional<SvgRasterizer> drawing = SvgRasterizer::withinHeldShare(d->bytes, decodingBytes(), &d->drawingFault);
    if (!drawing)
        return std::nullopt;
    std::optional<QImage> image = drawing->render(d->properties.pixelSize);
    if (drawing->refusal())
        d->drawingFault = *drawing->refusal();
    return image;
}

std::optional<QImage> ImageSource::decodeFirstImage(QSize atLeast) const {
    return decode(atLeast, false);
}

std::optional<QImage> ImageSource::decodeFirstImage(images::NarrowRange narrow, bool packed) const {
    return decode(QSize(), packed, narrow);
}

std::optional<QImage> ImageSource::decode(QSize atLeast, bool packed, images::NarrowRange narrow) const {
    if (d->bytes.isEmpty())
        return std::nullopt;
    // Orientations 5 to 8 turn the picture a quarter: the stored sides are the upright ones swapped.
    const QSize stored = !isHeifFamily(d->type) && d->properties.orientation >= 5 ? atLeast.transposed() : atLeast;
    std::optional<QImage> image =
        d->type == types::svg ? drawStored() : decodeStored(d->bytes, d->type, stored, packed, narrow);
    if (!image || image->isNull())
        return std::nullopt;
    if (!isHeifFamily(d->type) && d->properties.orientation != 1)
        image = images::applyOrientation(*image, d->properties.orientation);
    // A cICP chunk that decides leaves the file's profile unsaid, whatever it says.
    if (!image->colorSpace().isValid() && !d->properties.iccProfile.isEmpty() && !d->properties.pngCicpDecides) {
        const QColorSpace space = QColorSpace::fromIccProfile(d->properties.iccProfile);
        if (space.isValid())
            image->setColorSpace(space);
    }
    return image;
}

} // namespace kv
