// SPDX-License-Identifier: MIT
#include "platform/images/JpegEncoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace kv::images {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void silent(j_common_ptr) {}

struct Compression {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    Compression() {
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = onError;
        errors.base.output_message = silent;
        jpeg_create_compress(&info);
    }
    ~Compression() {
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
    Compression(const Compression&) = delete;
    Compression& operator=(const Compression&) = delete;
};

// libjpeg-turbo reads Qt's 32-bit layouts directly, saving a conversion of every pixel.
J_COLOR_SPACE inputSpace(QImage::Format format) {
    switch (format) {
    case QImage::Format_Grayscale8:
        return JCS_GRAYSCALE;
    case QImage::Format_RGBX8888:
        return JCS_EXT_RGBX;
    case QImage::Format_RGB32: // 0xffRRGGBB words
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    default:
        return JCS_RGB;
    }
}

// An APP1 segment holds at most 65533 bytes: the "Exif\0\0" header and the block.
constexpr qsizetype maxExifBlock = 65533 - 6;

// Everything up to the first row: settings, markers. Under the caller's jump point.
void begin(Compression& c, QSize size, J_COLOR_SPACE space, int quality, const QByteArray& icc, const QByteArray& exif) {
    c.info.image_width = JDIMENSION(size.width());
    c.info.image_height = JDIMENSION(size.height());
    c.info.in_color_space = space;
    c.info.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_RGB ? 3 : 4;
    jpeg_set_defaults(&c.info);
    jpeg_set_quality(&c.info, quality, TRUE);
    c.info.optimize_coding = TRUE;
    jpeg_simple_progression(&c.info);
    // EXIF readers expect APP1 straight after the start of the image, where JFIF would put its APP0.
    const bool withExif = !exif.isEmpty() && exif.size() <= maxExifBlock;
    c.info.write_JFIF_header = withExif ? FALSE : TRUE;
    jpeg_start_compress(&c.info, TRUE);
    if (withExif) {
        const QByteArray segment = QByteArray("Exif\0\0", 6) + exif;
        jpeg_write_marker(&c.info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(segment.constData()),
                          unsigned(segment.size()));
    }
    if (!icc.isEmpty())
        jpeg_write_icc_profile(&c.info, reinterpret_cast<const JOCTET*>(icc.constData()), unsigned(icc.size()));
}

// libjpeg's longjmp stays inside this function, which owns no C++ objects.
bool compress(Compression& c, const QImage& pixels, int quality, const QByteArray& icc, const QByteArray& exif) {
    if (setjmp(c.errors.jump))
        return false;
    jpeg_mem_dest(&c.info, &c.buffer, &c.size);
    begin(c, pixels.size(), inputSpace(pixels.format()), quality, icc, exif);
    while (c.info.next_scanline < c.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.constScanLine(int(c.info.next_scanline)));
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

bool beginFile(Compression& c, std::FILE* file, QSize size, int quality) {
    if (setjmp(c.errors.jump))
        return false;
    jpeg_stdio_dest(&c.info, file);
    begin(c, size, inputSpace(QImage::Format_RGB32), quality, {}, {});
    return true;
}

bool writeOne(Compression& c, JSAMPROW samples) {
    if (setjmp(c.errors.jump))
        return false;
    jpeg_write_scanlines(&c.info, &samples, 1);
    return true;
}

bool finishFile(Compression& c) {
    if (setjmp(c.errors.jump))
        return false;
    jpeg_finish_compress(&c.info); // flushes the file; a failed write is an error here
    return true;
}

} // namespace

struct JpegRowWriter::State {
    Compression c;
    bool failed = false;
    int rowsLeft = 0;
};

std::unique_ptr<JpegRowWriter> JpegRowWriter::start(std::FILE* file, QSize size, int quality) {
    if (!file || size.isEmpty() || size.width() > JPEG_MAX_DIMENSION || size.height() > JPEG_MAX_DIMENSION)
        return nullptr;
    std::unique_ptr<JpegRowWriter> writer(new JpegRowWriter);
    State& s = *writer->m_state;
    if (!beginFile(s.c, file, size, std::clamp(quality, 1, 100)))
        return nullptr;
    s.rowsLeft = size.height();
    return writer;
}

JpegRowWriter::JpegRowWriter() : m_state(std::make_unique<State>()) {}

JpegRowWriter::~JpegRowWriter() = default;

bool JpegRowWriter::writeRow(const QRgb* row) {
    State& s = *m_state;
    if (s.failed || s.rowsLeft == 0 || !writeOne(s.c, reinterpret_cast<JSAMPROW>(const_cast<QRgb*>(row)))) {
        s.failed = true;
        return false;
    }
    --s.rowsLeft;
    return true;
}

bool JpegRowWriter::finish() {
    State& s = *m_state;
    if (s.failed || s.rowsLeft != 0 || !finishFile(s.c)) {
        s.failed = true;
        return false;
    }
    return true;
}

std::optional<QByteArray> encodeJpeg(const QImage& pixels, int quality, const QByteArray& iccProfile,
                                     const QByteArray& exifBlock) {
    if (pixels.isNull() || pixels.width() > JPEG_MAX_DIMENSION || pixels.height() > JPEG_MAX_DIMENSION ||
        (pixels.format() != QImage::Format_RGB888 && pixels.format() != QImage::Format_Grayscale8 &&
         pixels.format() != QImage::Format_RGB32 && pixels.format() != QImage::Format_RGBX8888))
        return std::nullopt;
    Compression c;
    if (!compress(c, pixels, std::clamp(quality, 1, 100), iccProfile, exifBlock) || !c.buffer || c.size == 0)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(c.buffer), qsizetype(c.size));
}

} // namespace kv::images
