// SPDX-License-Identifier: MIT
#include "platform/images/HeifEncoder.h"

#include "platform/images/HeifSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace kv::images {
namespace {

heif_error appendBytes(heif_context*, const void* data, size_t size, void* userdata) {
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

bool ok(const heif_error& error) {
    return error.code == heif_error_Ok;
}

std::unique_ptr<heif_image, ImageDeleter> heifImageOf(const QImage& image) {
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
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
    return result;
}

} // namespace

std::optional<QByteArray> encodeHeif(const QImage& image, int quality, HeifBrand brand, const QByteArray& iccProfile,
                                     const QByteArray& exifBlock) {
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
    const auto heifImage = heifImageOf(image);
    if (!heifImage)
        return std::nullopt;
    if (!iccProfile.isEmpty() &&
        !ok(heif().heif_image_set_raw_color_profile(heifImage.get(), "prof", iccProfile.constData(), size_t(iccProfile.size()))))
        return std::nullopt;
    std::unique_ptr<heif_encoding_options, EncodingOptionsDeleter> options(heif().heif_encoding_options_alloc());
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
