// SPDX-License-Identifier: MIT
#include "platform/images/HeifDecoder.h"

#include "platform/images/DecodeLimits.h"
#include "platform/images/HeifBoxes.h"
#include "platform/images/HeifSupport.h"
#include "platform/images/Orientation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace kv::images {
namespace {

// Members are destroyed in reverse order, so the primary handle is released before the context it
// was taken from.
struct Handle {
    std::unique_ptr<heif_context, ContextDeleter> context;
    std::unique_ptr<heif_image_handle, HandleDeleter> primary;
};

// The file's primary image; the bytes must outlive the handle (libheif reads them in place).
std::optional<Handle> openPrimary(const QByteArray& bytes) {
    if (!initialiseHeif())
        return std::nullopt;
    if (bytes.size() < 12)
        return std::nullopt;
    Handle handle;
    handle.context.reset(heif().heif_context_alloc());
    if (!handle.context ||
        heif().heif_context_read_from_memory_without_copy(handle.context.get(), bytes.constData(), size_t(bytes.size()),
                                                   nullptr)
                .code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* primary = nullptr;
    // The handle comes back owned by the caller; storing it in primary lets HandleDeleter release
    // it.
    if (heif().heif_context_get_primary_image_handle(handle.context.get(), &primary).code != heif_error_Ok || !primary)
        return std::nullopt;
    handle.primary.reset(primary);
    return handle;
}

// Copies libheif's interleaved RGB or RGBA plane into a QImage whose layout matches it, widening
// deep samples to 16 bits.
QImage copyPixels(const heif_image* image, bool alpha, bool deep, bool premultiplied) {
    int stride = 0;
    const uint8_t* data = heif().heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    const int width = heif().heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif().heif_image_get_height(image, heif_channel_interleaved);
    if (!data || width <= 0 || height <= 0)
        return {};
    // 8-bit RGB is three bytes a pixel, matching RGB888. Deep images always take four 16-bit
    // channels, with RGBX64 padding the fourth when there is no alpha.
    QImage::Format format = deep ? (alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                                 : (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (premultiplied && alpha)
        format = deep ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA8888_Premultiplied;
    QImage result(width, height, format);
    if (result.isNull())
        return {};
    if (!deep) {
        // Rows are copied one at a time because the plane's stride may be longer than a row.
        const size_t rowBytes = size_t(width) * (alpha ? 4 : 3);
        for (int y = 0; y < height; ++y)
            std::memcpy(result.scanLine(y), data + qsizetype(stride) * y, rowBytes);
        return result;
    }
    // Deep samples arrive little-endian at the file's own depth (10 or 12 bits); Qt wants the full 16 bits.
    const int bits = heif().heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved);
    // A depth outside 1 to 16 is taken as 16; a depth of 10 bits gives a maximum of 1023.
    const quint32 maximum = (1u << (bits > 0 && bits <= 16 ? bits : 16)) - 1;
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = data + qsizetype(stride) * y;
        auto* out = reinterpret_cast<quint16*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                // Without alpha, the fourth channel is the padding of RGBX64 and is filled with
                // 65535.
                quint32 value = 65535;
                if (c < channels) {
                    const quint32 raw = quint32(in[(x * channels + c) * 2]) | quint32(in[(x * channels + c) * 2 + 1]) << 8;
                    // Scaled so the depth's maximum maps to 65535: a 10-bit 512 becomes 512 *
                    // 65535 / 1023 = 32799. Raw is clamped first, and 65535 * 65535 still fits in
                    // 32 bits.
                    value = std::min<quint32>(raw, maximum) * 65535u / maximum;
                }
                out[x * 4 + c] = quint16(value);
            }
        }
    }
    return result;
}

QByteArray exifBlockOf(heif_image_handle* primary) {
    heif_item_id id = 0;
    // Only the first Exif block the file lists is read.
    if (heif().heif_image_handle_get_list_of_metadata_block_IDs(primary, "Exif", &id, 1) < 1)
        return {};
    QByteArray block(qsizetype(heif().heif_image_handle_get_metadata_size(primary, id)), Qt::Uninitialized);
    // A block under four bytes cannot hold the offset.
    if (block.size() < 4 || heif().heif_image_handle_get_metadata(primary, id, block.data()).code != heif_error_Ok)
        return {};
    // Four bytes give the distance from their end to the TIFF header.
    const quint64 offset = quint64(uchar(block[0])) << 24 | uchar(block[1]) << 16 | uchar(block[2]) << 8 | uchar(block[3]);
    // An offset past the block's end gives nothing; an offset of 6 starts the TIFF data at byte
    // 10.
    if (offset > quint64(block.size() - 4))
        return {};
    return block.mid(4 + qsizetype(offset));
}

// The smallest thumbnail the file stores of its primary image that is still at least `atLeast` upright
// pixels on both sides: decoding it costs a fraction of the whole picture. Only one that shows the same
// picture is taken: the primary's proportions and its transparency.
std::unique_ptr<heif_image_handle, HandleDeleter> thumbnailOf(heif_image_handle* primary, QSize atLeast) {
    std::unique_ptr<heif_image_handle, HandleDeleter> best;
    // A non-positive size asks for no thumbnail, so the primary is decoded.
    if (atLeast.width() <= 0 || atLeast.height() <= 0)
        return best;
    const int count = heif().heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0)
        return best;
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    // Only the IDs libheif actually lists are tried, which may be fewer than the count.
    const int listed = heif().heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    const double width = heif().heif_image_handle_get_width(primary);
    const double height = heif().heif_image_handle_get_height(primary);
    const bool alpha = heif().heif_image_handle_has_alpha_channel(primary) != 0;
    for (int i = 0; i < listed; ++i) {
        heif_image_handle* candidate = nullptr;
        if (heif().heif_image_handle_get_thumbnail(primary, ids[size_t(i)], &candidate).code != heif_error_Ok || !candidate)
            continue;
        std::unique_ptr<heif_image_handle, HandleDeleter> thumb(candidate);
        const int w = heif().heif_image_handle_get_width(candidate);
        const int h = heif().heif_image_handle_get_height(candidate);
        // A thumbnail must also be strictly smaller than the primary on both sides.
        const bool large = w >= atLeast.width() && h >= atLeast.height() && w < width && h < height;
        // Rounded sides of the same picture: proportions within a pixel on either side.
        const bool same = std::abs(w - width * h / height) <= 1.0 + w * 0.001 && std::abs(h - height * w / width) <= 1.0 + h * 0.001;
        if (!large || !same || (heif().heif_image_handle_has_alpha_channel(candidate) != 0) != alpha)
            continue;
        // The smallest by area wins; among equal areas the first listed is kept.
        if (!best || qint64(w) * h < qint64(heif().heif_image_handle_get_width(best.get())) * heif().heif_image_handle_get_height(best.get()))
            best = std::move(thumb);
    }
    return best;
}

} // namespace

std::optional<HeifProbe> probeHeif(const QByteArray& fileBytes) {
    const auto handle = openPrimary(fileBytes);
    if (!handle)
        return std::nullopt;
    heif_image_handle* primary = handle->primary.get();
    HeifProbe probe;
    // Orientation is read from the boxes themselves, not from libheif.
    probe.orientation = heifOrientation(fileBytes);
    // The handle reports the size after rotation; the stored size is the other way round for quarter turns.
    const QSize shown(heif().heif_image_handle_get_width(primary), heif().heif_image_handle_get_height(primary));
    probe.storedSize = uprightSize(shown, probe.orientation);
    probe.hasAlpha = heif().heif_image_handle_has_alpha_channel(primary) != 0;
    // Reported as at least one image even if libheif counts none.
    probe.imageCount = std::max(1, heif().heif_context_get_number_of_top_level_images(handle->context.get()));
    const heif_color_profile_type profile = heif().heif_image_handle_get_color_profile_type(primary);
    // Only profiles stored as raw ICC bytes are copied; other profile types leave iccProfile
    // unset.
    if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
        QByteArray icc(qsizetype(heif().heif_image_handle_get_raw_color_profile_size(primary)), Qt::Uninitialized);
        // A zero size leaves the array empty, and nothing is asked for.
        if (!icc.isEmpty() && heif().heif_image_handle_get_raw_color_profile(primary, icc.data()).code == heif_error_Ok)
            probe.iccProfile = icc;
    }
    probe.exifBlock = exifBlockOf(primary);
    return probe;
}

std::optional<QImage> decodeHeif(const QByteArray& fileBytes, QSize atLeast) {
    const auto handle = openPrimary(fileBytes);
    if (!handle)
        return std::nullopt;
    heif_image_handle* primary = handle->primary.get();
    // The ispe extent is checked too whenever the file gives one, so neither it nor the handle's
    // size passes the limits unchecked.
    const int ispeWidth = heif().heif_image_handle_get_ispe_width(primary);
    const int ispeHeight = heif().heif_image_handle_get_ispe_height(primary);
    if (!withinDecodeLimits(heif().heif_image_handle_get_width(primary), heif().heif_image_handle_get_height(primary)) ||
        (ispeWidth > 0 && !withinDecodeLimits(ispeWidth, ispeHeight)))
        return std::nullopt;
    // Alpha comes from the primary; thumbnailOf only accepts thumbnails with the same alpha, so it
    // holds for the source too.
    const bool alpha = heif().heif_image_handle_has_alpha_channel(primary) != 0;
    const std::unique_ptr<heif_image_handle, HandleDeleter> thumbnail = thumbnailOf(primary, atLeast);
    heif_image_handle* source = thumbnail ? thumbnail.get() : primary;
    // Depth follows the image actually decoded; past 8 bits it asks for 16-bit little-endian
    // samples, the form copyPixels reads.
    const bool deep = heif().heif_image_handle_get_luma_bits_per_pixel(source) > 8;
    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    std::unique_ptr<heif_decoding_options, DecodingOptionsDeleter> options(heif().heif_decoding_options_alloc());
    // libheif applies the file's rotation and mirroring, so the pixels arrive as shown.
    options->ignore_transformations = 0;
    heif_image* decoded = nullptr;
    if (heif().heif_decode_image(source, &decoded, heif_colorspace_RGB, chroma, options.get()).code != heif_error_Ok ||
        !decoded)
        return std::nullopt;
    std::unique_ptr<heif_image, ImageDeleter> image(decoded);
    // Premultiplication is taken from the decoded source, and copyPixels chooses Qt's
    // premultiplied formats only when alpha is present.
    QImage result = copyPixels(image.get(), alpha, deep, heif().heif_image_handle_is_premultiplied_alpha(source) != 0);
    if (result.isNull())
        return std::nullopt;
    return result;
}

} // namespace kv::images
