// SPDX-License-Identifier: MIT
#include "platform/images/HeifEncoder.h"

#include "platform/images/CicpColours.h"
#include "platform/images/HeifSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace kv::images {
namespace {

// libheif calls this through its C interface: running out of memory is its error, never an exception.
heif_error appendBytes(heif_context*, const void* data, size_t size, void* userdata) {
    try {
        static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    } catch (const std::bad_alloc&) {
        return heif_error{heif_error_Memory_allocation_error, heif_suberror_Unspecified, "out of memory"};
    }
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

bool ok(const heif_error& error) {
    return error.code == heif_error_Ok;
}

// The colour primaries the HEVC encoder (x265) states: the codes up to SMPTE EG 432's (12). Newer ones, such as
// EBU Tech. 3213's (22), it refuses; a picture with them states its colours by the profile made from the codes.
constexpr int lastCodedPrimaries = 12;

// Whether the file states its colours by the codes of a cICP chunk, in a colour box of their own: a chunk that
// describes the values as a PNG stores them, by codes defined so far, outranks every profile where the encoder
// can code its primaries.
bool statesCodes(const std::optional<CicpCodes>& codes) {
    return codes && codes->describesPngValues() && codes->codesDefined() && codes->primaries <= lastCodedPrimaries;
}

// Whether the values come widened from the narrow range a deciding chunk states: they are coded back into it
// and the file says so, as video does.
bool narrowRangeStated(const QByteArray& cicp) {
    const std::optional<CicpCodes> codes = CicpCodes::of(cicp);
    return statesCodes(codes) && codes->narrowRange && cicpDecides(cicp);
}

// Gives the picture a colour description of the primaries, transfer and range of a cICP chunk (`cicp`), or of
// sRGB without one; its matrix is that of the YCbCr libheif and heifYcbcrOf code. A chunk that describes other
// values than a PNG's (not RGB), or codes unknown here or to the encoder, leaves the primaries and transfer
// unspecified.
bool describe(heif_image* image, const QByteArray& cicp) {
    heif_color_profile_nclx* nclx = heif().heif_nclx_color_profile_alloc();
    if (!nclx)
        return false;
    nclx->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
    nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
    if (const std::optional<CicpCodes> codes = CicpCodes::of(cicp)) {
        const bool stated = statesCodes(codes);
        nclx->color_primaries =
            stated ? heif_color_primaries(codes->primaries) : heif_color_primaries_unspecified;
        nclx->transfer_characteristics =
            stated ? heif_transfer_characteristics(codes->transfer) : heif_transfer_characteristic_unspecified;
    }
    nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
    nclx->full_range_flag = narrowRangeStated(cicp) ? 0 : 1;
    const bool described = ok(heif().heif_image_set_nclx_color_profile(image, nclx));
    heif().heif_nclx_color_profile_free(nclx);
    return described;
}

std::unique_ptr<heif_image, ImageDeleter> heifImageOf(QImage& image, const QByteArray& cicp) {
    const bool alpha = image.hasAlphaChannel();
    QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    image = QImage(); // held as `pixels` only, whether converted or shared
    heif_image* created = nullptr;
    if (!ok(heif().heif_image_create(pixels.width(), pixels.height(), heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &created)))
        return nullptr;
    std::unique_ptr<heif_image, ImageDeleter> result(created);
    if (!ok(heif().heif_image_add_plane(created, heif_channel_interleaved, pixels.width(), pixels.height(), 8)))
        return nullptr;
    int stride = 0;
    uint8_t* plane = heif().heif_image_get_plane(created, heif_channel_interleaved, &stride);
    if (!plane)
        return nullptr;
    const size_t rowBytes = size_t(pixels.width()) * (alpha ? 4 : 3);
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(plane + qsizetype(stride) * y, pixels.constScanLine(y), rowBytes);
    if (!cicp.isEmpty() && !describe(created, cicp))
        return nullptr;
    return result;
}

// BT.601's coefficients of YCbCr from RGB, in fixed point with 16 fractional bits, over the full range (each row
// sums to 65536 for Y, 0 for Cb and Cr) or over the narrow one (Y from 16 to 235, Cb and Cr 16 to 240).
struct YcbcrCoefficients {
    int y[3];
    int yOffset;
    int cb[3];
    int cr[3];
};

constexpr int fixed(double coefficient, double scale) {
    return int(coefficient * scale * 65536 + (coefficient < 0 ? -0.5 : 0.5));
}

constexpr YcbcrCoefficients coefficientsOver(double lumaScale, double chromaScale, int blackLevel) {
    return {{fixed(0.299, lumaScale), fixed(0.587, lumaScale), fixed(0.114, lumaScale)},
            blackLevel << 16,
            {fixed(-0.168736, chromaScale), fixed(-0.331264, chromaScale), fixed(0.5, chromaScale)},
            {fixed(0.5, chromaScale), fixed(-0.418688, chromaScale), fixed(-0.081312, chromaScale)}};
}

constexpr YcbcrCoefficients fullRange{{19595, 38470, 7471}, 0, {-11059, -21709, 32768}, {32768, -27439, -5329}};
constexpr YcbcrCoefficients narrowRange = coefficientsOver(219.0 / 255, 224.0 / 255, 16);

// The picture as the 4:2:0 YCbCr that is encoded (BT.601 coefficients over the range describe() states, chroma
// the mean of each two by two pixels), described as describe() describes it. Made here from the RGB rows, so
// that no RGB copy for libheif is ever made; the image is let go of once converted. For opaque pictures only.
std::unique_ptr<heif_image, ImageDeleter> heifYcbcrOf(QImage& image, const QByteArray& cicp) {
    const YcbcrCoefficients& k = narrowRangeStated(cicp) ? narrowRange : fullRange;
    if (image.format() != QImage::Format_RGB888 && image.format() != QImage::Format_RGBX8888)
        image = image.convertToFormat(QImage::Format_RGB888);
    const int width = image.width();
    const int height = image.height();
    const int step = image.format() == QImage::Format_RGB888 ? 3 : 4;
    heif_image* created = nullptr;
    if (!ok(heif().heif_image_create(width, height, heif_colorspace_YCbCr, heif_chroma_420, &created)))
        return nullptr;
    std::unique_ptr<heif_image, ImageDeleter> result(created);
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    if (!ok(heif().heif_image_add_plane(created, heif_channel_Y, width, height, 8))
        || !ok(heif().heif_image_add_plane(created, heif_channel_Cb, chromaWidth, chromaHeight, 8))
        || !ok(heif().heif_image_add_plane(created, heif_channel_Cr, chromaWidth, chromaHeight, 8)))
        return nullptr;
    int yStride = 0;
    int cbStride = 0;
    int crStride = 0;
    uint8_t* yPlane = heif().heif_image_get_plane(created, heif_channel_Y, &yStride);
    uint8_t* cbPlane = heif().heif_image_get_plane(created, heif_channel_Cb, &cbStride);
    uint8_t* crPlane = heif().heif_image_get_plane(created, heif_channel_Cr, &crStride);
    if (!yPlane || !cbPlane || !crPlane)
        return nullptr;
    const auto clamp = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
    for (int cy = 0; cy < chromaHeight; ++cy) {
        const uchar* rows[2] = {image.constScanLine(2 * cy), image.constScanLine(std::min(2 * cy + 1, height - 1))};
        for (int r = 0; r < 2 && 2 * cy + r < height; ++r) {
            uint8_t* yRow = yPlane + qsizetype(yStride) * (2 * cy + r);
            for (int x = 0; x < width; ++x) {
                const uchar* p = rows[r] + x * step;
                yRow[x] = clamp((k.y[0] * p[0] + k.y[1] * p[1] + k.y[2] * p[2] + k.yOffset + 32768) >> 16);
            }
        }
        for (int cx = 0; cx < chromaWidth; ++cx) {
            const int x0 = 2 * cx;
            const int x1 = std::min(x0 + 1, width - 1);
            int red = 0;
            int green = 0;
            int blue = 0;
            for (const uchar* row : rows) {
                for (const int x : {x0, x1}) {
                    red += row[x * step];
                    green += row[x * step + 1];
                    blue += row[x * step + 2];
                }
            }
            // The sums are four pixels' worth: the shift takes 18 bits.
            cbPlane[qsizetype(cbStride) * cy + cx] =
                clamp(((k.cb[0] * red + k.cb[1] * green + k.cb[2] * blue) + (128 << 18) + (1 << 17)) >> 18);
            crPlane[qsizetype(crStride) * cy + cx] =
                clamp(((k.cr[0] * red + k.cr[1] * green + k.cr[2] * blue) + (128 << 18) + (1 << 17)) >> 18);
        }
    }
    image = QImage();
    return describe(created, cicp) ? std::move(result) : nullptr;
}

} // namespace

std::optional<QByteArray> encodeHeif(QImage image, int quality, HeifBrand brand, const QByteArray& iccProfile,
                                     const QByteArray& exifBlock, const QByteArray& cicp) {
    if (image.isNull())
        return std::nullopt;
    if (!initialiseHeif())
        return std::nullopt;
    std::unique_ptr<heif_context, ContextDeleter> context(heif().heif_context_alloc());
    heif_encoder* rawEncoder = nullptr;
    if (!context || !ok(heif().heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)))
        return std::nullopt;
    std::unique_ptr<heif_encoder, EncoderDeleter> encoder(rawEncoder);
    if (!ok(heif().heif_encoder_set_lossy_quality(encoder.get(), std::clamp(quality, 0, 100))))
        return std::nullopt;
    const bool codesStated = statesCodes(CicpCodes::of(cicp));
    const QByteArray profile = codesStated ? QByteArray() : iccProfile;
    // An opaque picture described by no profile goes as YCbCr: its RGB is never copied for libheif.
    const bool ycbcr = !image.hasAlphaChannel() && profile.isEmpty();
    const auto heifImage = ycbcr ? heifYcbcrOf(image, cicp) : heifImageOf(image, cicp);
    image = QImage();
    if (!heifImage)
        return std::nullopt;
    if (!profile.isEmpty() &&
        !ok(heif().heif_image_set_raw_color_profile(heifImage.get(), "prof", profile.constData(), size_t(profile.size()))))
        return std::nullopt;
    std::unique_ptr<heif_encoding_options, EncodingOptionsDeleter> options(heif().heif_encoding_options_alloc());
    // By default libheif states the colour description in the coded stream alone, working around one
    // platform's viewer; the codes of a cICP chunk go into a colour box as well, where readers look for them.
    if (options && codesStated)
        options->macOS_compatibility_workaround_no_nclx_profile = 0;
    heif_image_handle* rawHandle = nullptr;
    if (!ok(heif().heif_context_encode_image(context.get(), heifImage.get(), encoder.get(), options.get(), &rawHandle)))
        return std::nullopt;
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    if (!exifBlock.isEmpty() &&
        !ok(heif().heif_context_add_exif_metadata(context.get(), handle.get(), exifBlock.constData(), int(exifBlock.size()))))
        return std::nullopt;
    QByteArray file;
    heif_writer writer{1, appendBytes};
    if (!ok(heif().heif_context_write(context.get(), &writer, &file)) || file.size() < 12)
        return std::nullopt;
    // "mif1" names a HEIF file in general; the compatible brands still tell readers the coding is HEVC.
    if (brand == HeifBrand::Heif && file.mid(4, 4) == "ftyp")
        file.replace(8, 4, "mif1");
    return file;
}

} // namespace kv::images
