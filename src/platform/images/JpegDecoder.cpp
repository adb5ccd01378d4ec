// SPDX-License-Identifier: MIT
#include "platform/images/JpegDecoder.h"

#include "platform/images/DecodeLimits.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/images/JpegReadGuard.h"

namespace kv::images {
namespace {

// One decompression; libjpeg's longjmp stays inside the small functions below, which own no C++ objects.
struct Decompression {
    jpeg_decompress_struct info{};
    JpegReadGuard guard{};
    JpegChunkedSource source{};

    explicit Decompression(const QByteArray& bytes) {
        installJpegReadGuard(info, guard, false, false);
        jpeg_create_decompress(&info);
        attachJpegReadGuard(info, guard);
        source.attach(info, bytes);
    }
    ~Decompression() { jpeg_destroy_decompress(&info); }
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;
};

bool readHeader(Decompression& d) {
    if (setjmp(d.guard.jump))
        return false;
    return jpeg_read_header(&d.info, TRUE) == JPEG_HEADER_OK;
}

bool isCmyk(const jpeg_decompress_struct& info) {
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// Reads every row into `image`; CMYK rows go through `cmykRow` and are turned into RGB here.
bool readRows(Decompression& d, QImage& image, unsigned char* cmykRow) {
    if (setjmp(d.guard.jump))
        return false;
    jpeg_start_decompress(&d.info);
    // Adobe's CMYK JPEGs store the inks inverted (0 = full ink).
    const bool inverted = d.info.saw_Adobe_marker;
    while (d.info.output_scanline < d.info.output_height) {
        const int y = int(d.info.output_scanline);
        JSAMPROW row = cmykRow ? cmykRow : image.scanLine(y);
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1)
            return false;
        if (cmykRow) {
            uchar* out = image.scanLine(y);
            for (JDIMENSION x = 0; x < d.info.output_width; ++x) {
                const unsigned char* p = cmykRow + x * 4;
                const int k = inverted ? p[3] : 255 - p[3];
                for (int c = 0; c < 3; ++c) {
                    const int ink = inverted ? p[c] : 255 - p[c];
                    out[x * 4 + c] = uchar(ink * k / 255);
                }
                out[x * 4 + 3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

} // namespace

std::optional<QSize> jpegPixelSize(const QByteArray& fileBytes) {
    if (fileBytes.isEmpty())
        return std::nullopt;
    Decompression d(fileBytes);
    if (!readHeader(d))
        return std::nullopt;
    return QSize(int(d.info.image_width), int(d.info.image_height));
}

std::optional<QImage> decodeJpeg(const QByteArray& fileBytes) {
    if (fileBytes.isEmpty())
        return std::nullopt;
    Decompression d(fileBytes);
    if (!readHeader(d) || !withinDecodeLimits(d.info.image_width, d.info.image_height))
        return std::nullopt;
    const bool gray = d.info.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = isCmyk(d.info);
    d.info.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_RGBX;
    QImage image(int(d.info.image_width), int(d.info.image_height),
                 gray ? QImage::Format_Grayscale8 : QImage::Format_RGBX8888);
    if (image.isNull())
        return std::nullopt;
    std::vector<unsigned char> cmykRow(cmyk ? size_t(d.info.image_width) * 4 : 0);
    if (!readRows(d, image, cmyk ? cmykRow.data() : nullptr))
        return std::nullopt;
    return image;
}

} // namespace kv::images
