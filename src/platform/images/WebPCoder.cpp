// SPDX-License-Identifier: MIT
#include "platform/images/WebPCoder.h"

#include "platform/Localization.h"
#include "platform/images/DecodeLimits.h"

#include <QColorSpace>
#include <QLocale>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace kv {
namespace {

WebPData webpData(const QByteArray& bytes) {
    return WebPData{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
}

struct DemuxDeleter {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};
struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
struct MuxDeleter {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

// Decodes a still file straight into the QImage's own pixels. libwebp is told the buffer is
// external memory, so it writes rows at the image's stride into a buffer it does not own. The
// width and height come from features that decode() has already checked against the decode limits.
std::optional<QImage> decodeStill(const QByteArray& bytes, const WebPBitstreamFeatures& features) {
    QImage image(features.width, features.height,
                 features.has_alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    // A null image means Qt could not allocate the pixels, and image.bits() would then give
    // libwebp nowhere to write.
    if (image.isNull())
        return std::nullopt;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return std::nullopt;
    config.output.colorspace = MODE_RGBA; // opaque files decode with alpha 255
    config.output.is_external_memory = 1;
    // libwebp is handed the image's pointer, stride and total byte count, so the rows it writes
    // land in the image at the image's own stride.
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = size_t(image.sizeInBytes());
    const VP8StatusCode status =
        WebPDecode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), &config);
    // This runs on failure as well as success. With external memory it leaves the image's pixels
    // alone, so the QImage stays the sole owner of them.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return std::nullopt;
    return image;
}

// Decodes an animated file with the animation decoder, which composites each frame onto its own
// canvas. GetNext is called only once, so the result is the first frame as shown.
std::optional<QImage> decodeFirstFrame(const QByteArray& bytes) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return std::nullopt;
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    const WebPData data = webpData(bytes);
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
    if (!decoder)
        return std::nullopt;
    WebPAnimInfo info;
    // A file that reports no frames, or whose canvas is outside the decode limits, yields nothing
    // before any canvas-sized image is allocated.
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) || info.frame_count < 1 ||
        !images::withinDecodeLimits(info.canvas_width, info.canvas_height))
        return std::nullopt;
    // The canvas belongs to the decoder and is freed with it when this function returns, which is
    // why its rows are copied out below.
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || !canvas)
        return std::nullopt;
    QImage image(int(info.canvas_width), int(info.canvas_height), QImage::Format_RGBA8888);
    if (image.isNull())
        return std::nullopt;
    // The canvas packs 4 bytes per pixel, so a 3-pixel-wide canvas has 12-byte rows. The width is
    // widened before multiplying so that rowBytes * y on tall canvases cannot overflow int.
    const qsizetype rowBytes = qsizetype(info.canvas_width) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), canvas + rowBytes * y, size_t(rowBytes));
    return image;
}

// A lossy picture straight from the image's rows: libwebp turns them into YUV as it imports them, so no
// ARGB copy of the picture is made. Premultiplied and other layouts are brought to straight RGBA first.
bool importPicture(const QImage& image, WebPPicture& picture) {
    // use_argb = 0 makes each import fill the YUV planes that lossy encoding works from, instead
    // of an ARGB buffer.
    picture.use_argb = 0;
    picture.width = image.width();
    picture.height = image.height();
    const auto bytes = [](const QImage& pixels) { return pixels.constBits(); };
    const auto stride = [](const QImage& pixels) { return int(pixels.bytesPerLine()); };
    // ARGB32 and RGB32 store each pixel as one 32-bit 0xAARRGGBB value, which lies in memory as B,
    // G, R, A only on little-endian machines. On big-endian machines they fall through to the
    // conversion below.
    constexpr bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    switch (image.format()) {
    case QImage::Format_RGBA8888: return WebPPictureImportRGBA(&picture, bytes(image), stride(image));
    case QImage::Format_RGBX8888: return WebPPictureImportRGBX(&picture, bytes(image), stride(image));
    case QImage::Format_RGB888: return WebPPictureImportRGB(&picture, bytes(image), stride(image));
    case QImage::Format_ARGB32:
        if (littleEndian)
            return WebPPictureImportBGRA(&picture, bytes(image), stride(image));
        break;
    case QImage::Format_RGB32:
        if (littleEndian)
            return WebPPictureImportBGRX(&picture, bytes(image), stride(image));
        break;
    default: break;
    }
    // Premultiplied and other formats with alpha become straight RGBA. The converted copy lives
    // only until the import returns, since the picture holds its own data by then.
    if (image.hasAlphaChannel()) {
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        return WebPPictureImportRGBA(&picture, bytes(rgba), stride(rgba));
    }
    const QImage rgbx = image.convertToFormat(QImage::Format_RGBX8888);
    return WebPPictureImportRGBX(&picture, bytes(rgbx), stride(rgbx));
}

// Rebuilds the encoded file through a mux with copy_data set, so the mux keeps its own copies of
// the file and chunks. If any chunk cannot be added, the whole result is nothing rather than a
// file without that chunk.
std::optional<QByteArray> withChunks(const QByteArray& file, const QByteArray& icc, const QByteArray& exif) {
    const WebPData input = webpData(file);
    std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&input, 1));
    if (!mux)
        return std::nullopt;
    if (!icc.isEmpty()) {
        const WebPData chunk = webpData(icc);
        if (WebPMuxSetChunk(mux.get(), "ICCP", &chunk, 1) != WEBP_MUX_OK)
            return std::nullopt;
    }
    if (!exif.isEmpty()) {
        const WebPData chunk = webpData(exif);
        if (WebPMuxSetChunk(mux.get(), "EXIF", &chunk, 1) != WEBP_MUX_OK)
            return std::nullopt;
    }
    WebPData assembled;
    WebPDataInit(&assembled);
    if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK)
        return std::nullopt;
    // The assembled bytes are copied out before WebPDataClear frees libwebp's buffer.
    QByteArray result(reinterpret_cast<const char*>(assembled.bytes), qsizetype(assembled.size));
    WebPDataClear(&assembled);
    return result;
}

} // namespace

// The function-local static is built once; the language makes its first initialisation
// thread-safe.
const WebPCoder& WebPCoder::shared() {
    static const WebPCoder coder;
    return coder;
}

std::optional<QImage> WebPCoder::decode(const QByteArray& fileBytes) const {
    WebPBitstreamFeatures features;
    if (fileBytes.isEmpty() ||
        WebPGetFeatures(reinterpret_cast<const uint8_t*>(fileBytes.constData()), size_t(fileBytes.size()),
                        &features) != VP8_STATUS_OK)
        return std::nullopt;
    // The size check happens before any pixel buffer is allocated for either decoding path.
    if (!images::withinDecodeLimits(features.width, features.height))
        return std::nullopt;
    std::optional<QImage> image =
        features.has_animation ? decodeFirstFrame(fileBytes) : decodeStill(fileBytes, features);
    if (image) {
        // The profile is attached only when Qt can parse it. An unusable profile leaves the image
        // without a colour space instead of failing the decode.
        const QByteArray icc = iccProfileOf(fileBytes);
        if (!icc.isEmpty()) {
            const QColorSpace space = QColorSpace::fromIccProfile(icc);
            if (space.isValid())
                image->setColorSpace(space);
        }
    }
    return image;
}

std::optional<QByteArray> WebPCoder::encode(QImage image, double quality, const QByteArray& iccProfile) const {
    return encode(std::move(image), quality, iccProfile, {});
}

std::optional<QByteArray> WebPCoder::encode(QImage image, double quality, const QByteArray& iccProfile,
                                            const QByteArray& exifBlock) const {
    // NaN or infinite quality is refused here because std::clamp would pass NaN through to
    // libwebp.
    if (image.isNull() || image.width() > WEBP_MAX_DIMENSION || image.height() > WEBP_MAX_DIMENSION
        || !std::isfinite(quality))
        return std::nullopt;
    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        return std::nullopt;
    const bool imported = importPicture(image, picture);
    image = QImage(); // the picture holds its own copy (YUV) from here on
    std::optional<QByteArray> file;
    if (imported)
        file = encodePicture(picture, quality, iccProfile, exifBlock);
    // The picture is freed whether the import or the encoding succeeded or not.
    WebPPictureFree(&picture);
    return file;
}

std::optional<QByteArray> WebPCoder::encodePicture(WebPPicture& picture, double quality, const QByteArray& iccProfile,
                                                   const QByteArray& exifBlock) const {
    // Checked again because callers can call encodePicture directly with their own picture.
    if (!std::isfinite(quality))
        return std::nullopt;
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return std::nullopt;
    // Quality 0-1 maps onto libwebp's 0-100 scale: 0.85 becomes 85, and an out-of-range 1.5 is
    // clamped to 100.
    config.quality = float(std::clamp(quality, 0.0, 1.0) * 100.0);
    if (!WebPValidateConfig(&config))
        return std::nullopt;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool encoded = WebPEncode(&config, &picture) != 0;
    // The hooks pointed at a local writer, so they are cleared before the caller's picture
    // outlives it.
    picture.writer = nullptr;
    picture.custom_ptr = nullptr;
    QByteArray file;
    if (encoded)
        file = QByteArray(reinterpret_cast<const char*>(writer.mem), qsizetype(writer.size));
    WebPMemoryWriterClear(&writer);
    // Empty output is treated as a failure, not as a valid file.
    if (!encoded || file.isEmpty())
        return std::nullopt;
    if (iccProfile.isEmpty() && exifBlock.isEmpty())
        return file;
    return withChunks(file, iccProfile, exifBlock);
}

QByteArray WebPCoder::iccProfileOf(const QByteArray& fileBytes) {
    const WebPData data = webpData(fileBytes);
    std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemux(&data));
    // Files without the ICCP flag in their header, including ones the demuxer cannot parse, return
    // empty before any chunk search.
    if (!demuxer || !(WebPDemuxGetI(demuxer.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG))
        return {};
    WebPChunkIterator chunk;
    QByteArray icc;
    if (WebPDemuxGetChunk(demuxer.get(), "ICCP", 1, &chunk))
        icc = QByteArray(reinterpret_cast<const char*>(chunk.chunk.bytes), qsizetype(chunk.chunk.size));
    // The iterator is released even when no chunk was found; the profile bytes were already copied
    // into icc.
    WebPDemuxReleaseChunkIterator(&chunk);
    return icc;
}

QString WebPCoder::whyNotEncodable(QSize size) {
    // maxSide must stay equal to libwebp's limit; the build fails if they ever differ.
    static_assert(maxSide == WEBP_MAX_DIMENSION);
    if (size.width() <= maxSide && size.height() <= maxSide)
        return {};
    // The numbers are formatted in the default locale, so a width of 20000 reads "20,000" in an
    // English locale.
    const QLocale locale;
    return L("reason_format_too_large")
        .arg(QStringLiteral("WebP"), locale.toString(maxSide), locale.toString(size.width()),
             locale.toString(size.height()));
}

} // namespace kv
