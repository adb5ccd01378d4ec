// SPDX-License-Identifier: MIT
#include "engine/jpeg/JpegCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include "platform/images/JpegReadGuard.h"

namespace kv::jpeg {
namespace {

// The same bounds the image readers keep: refused before any pixel is allocated.
constexpr std::uint64_t maxPixels = 268435456;
constexpr JDIMENSION maxSide = 65535;
constexpr char exifHeader[] = {'E', 'x', 'i', 'f', '\0', '\0'};
constexpr int exifMarker = JPEG_APP0 + 1;

// The library reports fatal errors through error_exit, which must not return: jump back to the call that
// set up the codec, which releases it and reports failure. Only C frames of the library lie in between.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void exitWithError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

class TiffReader {
public:
    explicit TiffReader(const QByteArray& bytes) : m_bytes(bytes) {
        if (bytes.size() >= 8) {
            m_little = bytes.startsWith("II");
            m_valid = m_little || bytes.startsWith("MM");
        }
    }
    bool valid() const { return m_valid; }
    bool little() const { return m_little; }
    std::optional<std::uint32_t> u16(qsizetype at) const {
        if (at < 0 || at + 2 > m_bytes.size())
            return std::nullopt;
        const auto b0 = static_cast<std::uint8_t>(m_bytes[at]), b1 = static_cast<std::uint8_t>(m_bytes[at + 1]);
        return m_little ? (b1 << 8 | b0) : (b0 << 8 | b1);
    }
    std::optional<std::uint32_t> u32(qsizetype at) const {
        const auto hi = u16(m_little ? at + 2 : at), lo = u16(m_little ? at : at + 2);
        if (!hi || !lo)
            return std::nullopt;
        return *hi << 16 | *lo;
    }

private:
    const QByteArray& m_bytes;
    bool m_little = false;
    bool m_valid = false;
};

// Where the value of IFD0's orientation entry (a SHORT) lies in the block.
std::optional<qsizetype> orientationValueOffset(const QByteArray& exif) {
    const TiffReader tiff(exif);
    if (!tiff.valid() || tiff.u16(2) != 42u)
        return std::nullopt;
    const auto ifd = tiff.u32(4);
    if (!ifd)
        return std::nullopt;
    const auto count = tiff.u16(qsizetype(*ifd));
    if (!count)
        return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const qsizetype entry = qsizetype(*ifd) + 2 + 12 * qsizetype(i);
        const auto tag = tiff.u16(entry);
        if (!tag || entry + 12 > exif.size())
            return std::nullopt;
        if (*tag == 0x0112)
            return tiff.u16(entry + 2) == 3u ? std::optional<qsizetype>(entry + 8) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

int exifOrientation(const QByteArray& exif) {
    const auto at = orientationValueOffset(exif);
    if (!at)
        return 1;
    const auto value = TiffReader(exif).u16(*at);
    return value && *value >= 1 && *value <= 8 ? int(*value) : 1;
}

QByteArray exifWithUprightOrientation(QByteArray exif) {
    if (const auto at = orientationValueOffset(exif)) {
        const bool little = exif.startsWith("II");
        exif[*at] = little ? 1 : 0;
        exif[*at + 1] = little ? 0 : 1;
    }
    return exif;
}

Pixels orientUpright(const Pixels& stored, int orientation) {
    if (orientation < 2 || orientation > 8)
        return stored;
    const std::ptrdiff_t w = stored.width, h = stored.height, c = stored.components;
    Pixels out;
    const bool swapsSides = orientation >= 5;
    out.width = swapsSides ? stored.height : stored.width;
    out.height = swapsSides ? stored.width : stored.height;
    out.components = stored.components;
    out.samples.resize(stored.samples.size());
    // Target column and row as affine functions of the source (x, y): {constant, per x, per y}.
    struct Affine {
        std::ptrdiff_t base, perX, perY;
    };
    Affine column{}, row{};
    switch (orientation) {
    case 2: column = {w - 1, -1, 0}; row = {0, 0, 1}; break;
    case 3: column = {w - 1, -1, 0}; row = {h - 1, 0, -1}; break;
    case 4: column = {0, 1, 0}; row = {h - 1, 0, -1}; break;
    case 5: column = {0, 0, 1}; row = {0, 1, 0}; break;
    case 6: column = {h - 1, 0, -1}; row = {0, 1, 0}; break;
    case 7: column = {h - 1, 0, -1}; row = {w - 1, -1, 0}; break;
    case 8: column = {0, 0, 1}; row = {w - 1, -1, 0}; break;
    }
    const std::ptrdiff_t outWidth = out.width;
    const std::ptrdiff_t origin = row.base * outWidth + column.base;
    const std::ptrdiff_t stepX = row.perX * outWidth + column.perX;
    const std::ptrdiff_t stepY = row.perY * outWidth + column.perY;
    const unsigned char* source = stored.samples.data();
    unsigned char* target = out.samples.data();
    for (std::ptrdiff_t y = 0; y < h; ++y) {
        std::ptrdiff_t index = origin + y * stepY;
        for (std::ptrdiff_t x = 0; x < w; ++x, index += stepX, source += c)
            std::memcpy(target + index * c, source, size_t(c));
    }
    return out;
}

std::optional<Pixels> decode(std::FILE* file, Markers* markers, bool* damaged, std::chrono::milliseconds timeLimit) {
    // Read whole first (a file within the decode limits is small next to its pixels), then handed over in
    // short pieces so that damaged entropy data is reported (see JpegChunkedSource).
    QByteArray bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, qsizetype(n));
    if (std::ferror(file))
        return std::nullopt;
    images::JpegChunkedSource source{};
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    images::JpegReadGuard guard;
    // The EXIF block is always read: it holds the orientation the pixels are turned by.
    images::installJpegReadGuard(info, guard, true, markers != nullptr, timeLimit);
    Pixels stored;
    if (setjmp(guard.jump) != 0) {
        jpeg_destroy_decompress(&info);
        if (damaged)
            *damaged = guard.corrupt || guard.timedOut;
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    images::attachJpegReadGuard(info, guard);
    source.attach(info, bytes);
    jpeg_read_header(&info, TRUE);
    if (info.image_width > maxSide || info.image_height > maxSide
        || std::uint64_t(info.image_width) * info.image_height > maxPixels) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    // Grayscale stays grayscale; the library makes RGB from YCbCr and RGB, and refuses CMYK and YCCK when
    // decoding starts.
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);

    stored.width = int(info.output_width);
    stored.height = int(info.output_height);
    stored.components = info.output_components;
    const size_t stride = size_t(info.output_width) * size_t(info.output_components);
    try {
        stored.samples.resize(stride * info.output_height);
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = stored.samples.data() + size_t(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);

    const QByteArray exif = guard.exif;
    if (markers) {
        markers->icc = images::jpegIccProfile(guard);
        markers->exif = exifWithUprightOrientation(exif);
    }
    const int orientation = exifOrientation(exif);
    if (orientation == 1)
        return stored;
    try {
        return orientUpright(stored, orientation);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool encode(std::FILE* file, const Pixels& pixels, int quality, const Markers& markers) {
    if ((pixels.components != 1 && pixels.components != 3) || pixels.width <= 0 || pixels.height <= 0
        || pixels.samples.size() != size_t(pixels.width) * size_t(pixels.height) * size_t(pixels.components))
        return false;
    // Built before the jump point: nothing with a destructor may be skipped by the error exit.
    QByteArray exifSegment;
    if (!markers.exif.isEmpty() && markers.exif.size() + qsizetype(sizeof exifHeader) <= 65533)
        exifSegment = QByteArray(exifHeader, sizeof exifHeader) + markers.exif;

    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof info);
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = exitWithError;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(pixels.width);
    info.image_height = JDIMENSION(pixels.height);
    info.input_components = pixels.components;
    info.in_color_space = pixels.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info); // under mozjpeg: its maximum-compression profile, trellis quantisation included
    jpeg_set_quality(&info, std::clamp(quality, 0, 100), TRUE);
    info.optimize_coding = TRUE;
#ifndef KV_HAVE_MOZJPEG
    jpeg_simple_progression(&info);
#endif
    jpeg_start_compress(&info, TRUE);
    if (!exifSegment.isEmpty())
        jpeg_write_marker(&info, exifMarker, reinterpret_cast<const JOCTET*>(exifSegment.constData()),
                          unsigned(exifSegment.size()));
    if (!markers.icc.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(markers.icc.constData()),
                               unsigned(markers.icc.size()));
    const size_t stride = size_t(pixels.width) * size_t(pixels.components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(pixels.samples.data() + size_t(info.next_scanline) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info); // flushes the file; a failed write is an error here
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace kv::jpeg
