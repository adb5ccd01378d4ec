// SPDX-License-Identifier: MIT
#include "JpegFixtures.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace kv::test {
namespace {

// pub must stay the first member. libjpeg hands back a pointer to it in info->err, and bail casts
// that pointer to Errors to reach jump.
struct Errors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
// Replaces libjpeg's default error_exit, which ends the process, with a jump back to the caller's
// setjmp. error_exit must not return, so bail never does.
[[noreturn]] void bail(j_common_ptr info) { std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1); }
// An emit_message hook that drops warnings and trace messages, so reading damaged data prints
// nothing.
void quiet(j_common_ptr, int) {}

} // namespace

// Component count comes from the colour: 1 for gray, 4 for CMYK, 3 for YCbCr and RGB. The EXIF
// block is given the 6-byte "Exif" identifier with its two NULs; the explicit length keeps those
// NULs. jpeg_mem_dest fills buffer and size with memory it allocates.
QByteArray makeJpeg(const JpegFixture& f) {
    const int components = f.colour == JpegColour::Gray ? 1 : f.colour == JpegColour::Cmyk ? 4 : 3;
    std::vector<unsigned char> row(size_t(f.width * components));
    const QByteArray exifSegment = f.exif.isEmpty() ? QByteArray() : QByteArray("Exif\0\0", 6) + f.exif;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof info);
    Errors errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = bail;
    // setjmp returns nonzero only when bail jumps back. The compressor is then destroyed, its
    // buffer freed, and an empty array is returned.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(f.width);
    info.image_height = JDIMENSION(f.height);
    info.input_components = components;
    info.in_color_space = f.colour == JpegColour::Gray ? JCS_GRAYSCALE : f.colour == JpegColour::Cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    // jpeg_set_defaults stores RGB input as YCbCr. The Rgb fixture switches the file back to RGB
    // so the samples are stored unconverted.
    if (f.colour == JpegColour::Rgb)
        jpeg_set_colorspace(&info, JCS_RGB);
    jpeg_set_quality(&info, f.quality, TRUE);
    // The luma component's sampling factors set how large the chroma planes are. Full gives 1x1
    // (4:4:4), HalfAcross gives 2x1 (4:2:2) and Half gives 2x2 (4:2:0).
    if (f.colour == JpegColour::YCbCr) {
        info.comp_info[0].h_samp_factor = f.chroma == JpegChroma::Full ? 1 : 2;
        info.comp_info[0].v_samp_factor = f.chroma == JpegChroma::Half ? 2 : 1;
    }
    if (f.progressive)
        jpeg_simple_progression(&info);
    info.optimize_coding = f.optimized ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    // Markers must be written after jpeg_start_compress and before the first scanline, so EXIF and
    // ICC land ahead of the image data.
    if (!exifSegment.isEmpty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exifSegment.constData()),
                          unsigned(exifSegment.size()));
    if (!f.icc.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(f.icc.constData()), unsigned(f.icc.size()));
    // Fills one row per pass into the reused buffer. The default gradient at x=1, y=0, c=2 gives 7
    // + 0 + 120 = 127.
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < f.width; ++x)
            for (int c = 0; c < components; ++c)
                row[size_t(x * components + c)] =
                    static_cast<unsigned char>(f.sample ? f.sample(x, y, c) : (x * 7 + y * 5 + c * 60) % 256);
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied out of libjpeg's malloc'd buffer, which is then released with free.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// A corrupt or truncated file jumps back through bail to the setjmp below and yields nullopt
// instead of an image.
std::optional<DecodedJpeg> readJpeg(const QByteArray& bytes) {
    DecodedJpeg out;
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    Errors errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = bail;
    errors.pub.emit_message = quiet;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    // Saves every APPn marker and the COM marker with up to 0xFFFF bytes each, so marker_list
    // keeps them in file order. They must be registered before jpeg_read_header.
    for (int m = 0; m < 16; ++m)
        jpeg_save_markers(&info, JPEG_APP0 + m, 0xFFFF);
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    // Only progressive is read from the header; optimized keeps its default.
    out.progressive = info.progressive_mode;
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        out.markers.append(m->marker);
    jpeg_start_decompress(&info);
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    out.components = info.output_components;
    // The buffer is sized from the output dimensions. Each scanline is read straight into its
    // place at scanline × width × components.
    out.samples.resize(size_t(out.width * out.height * out.components));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.samples.data() + size_t(info.output_scanline) * size_t(out.width * out.components);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

// u16 and u32 emit values in the chosen byte order. The block holds the byte-order mark, 42, IFD0
// at offset 8, a count of 2, two 12-byte entries and a zero next-IFD offset: 8 + 2 + 24 + 4 = 38
// bytes. The orientation value is padded to the entry's 4-byte value field.
QByteArray exifWithOrientation(int orientation, bool littleEndian) {
    auto u16 = [&](int v) {
        QByteArray two;
        two.append(char(littleEndian ? v & 0xFF : v >> 8));
        two.append(char(littleEndian ? v >> 8 : v & 0xFF));
        return two;
    };
    auto u32 = [&](int v) { return littleEndian ? u16(v & 0xFFFF) + u16(v >> 16) : u16(v >> 16) + u16(v & 0xFFFF); };
    QByteArray block = littleEndian ? "II" : "MM";
    block += u16(42) + u32(8);  // header, IFD0 at 8
    block += u16(2);            // two entries
    block += u16(0x010F) + u16(2) + u32(4) + QByteArray("Cam\0", 4); // Make, ASCII, inline
    block += u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0);
    block += u32(0);            // no next IFD
    return block;
}

} // namespace kv::test
