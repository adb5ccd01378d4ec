// SPDX-License-Identifier: MIT
#include "platform/images/JpegEncoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace kv::images {

static_assert(maxJpegSide == JPEG_MAX_DIMENSION);

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void silent(j_common_ptr) {}

// One compression. libjpeg leaves a failing call by longjmp back to the setjmp of the step that made it: each
// step below is a small function whose frame holds only plain data, so the jump skips no destructor, and the
// C++ objects the steps use live in their callers' frames.
struct Compression {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    Compression() {
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = onError;
        errors.base.output_message = silent;
    }
    ~Compression() {
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
    Compression(const Compression&) = delete;
    Compression& operator=(const Compression&) = delete;
};

// False when libjpeg cannot set itself up (memory).
bool create(Compression& c) {
    if (setjmp(c.errors.jump))
        return false;
    jpeg_create_compress(&c.info);
    return true;
}

// The markers written after the header, in bytes the caller keeps: the APP1 segment of an EXIF block and the
// ICC profile, each null when there is none.
struct Markers {
    const JOCTET* exifSegment = nullptr;
    unsigned exifSegmentLength = 0;
    const JOCTET* icc = nullptr;
    unsigned iccLength = 0;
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

QByteArray exifSegmentOf(const QByteArray& exif) {
    if (exif.isEmpty() || exif.size() > maxExifBlock)
        return {};
    return QByteArray("Exif\0\0", 6) + exif;
}

// Everything up to the first row: settings, markers. Under the caller's jump point.
void begin(Compression& c, int width, int height, J_COLOR_SPACE space, int quality, const Markers& markers) {
    c.info.image_width = JDIMENSION(width);
    c.info.image_height = JDIMENSION(height);
    c.info.in_color_space = space;
    c.info.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_RGB ? 3 : 4;
    jpeg_set_defaults(&c.info);
    jpeg_set_quality(&c.info, quality, TRUE);
    c.info.optimize_coding = TRUE;
    jpeg_simple_progression(&c.info);
    // EXIF readers expect APP1 straight after the start of the image, where JFIF would put its APP0.
    c.info.write_JFIF_header = markers.exifSegment ? FALSE : TRUE;
    jpeg_start_compress(&c.info, TRUE);
    if (markers.exifSegment)
        jpeg_write_marker(&c.info, JPEG_APP0 + 1, markers.exifSegment, markers.exifSegmentLength);
    if (markers.icc)
        jpeg_write_icc_profile(&c.info, markers.icc, markers.iccLength);
}

// The whole image into the compression's memory buffer; `rows` points at the first row, `stride` apart.
bool compress(Compression& c, const uchar* rows, qsizetype stride, int width, int height, J_COLOR_SPACE space,
              int quality, const Markers& markers) {
    if (setjmp(c.errors.jump))
        return false;
    jpeg_mem_dest(&c.info, &c.buffer, &c.size);
    begin(c, width, height, space, quality, markers);
    while (c.info.next_scanline < c.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + qsizetype(c.info.next_scanline) * stride);
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

bool beginFile(Compression& c, std::FILE* file, int width, int height, int quality) {
    if (setjmp(c.errors.jump))
        return false;
    jpeg_stdio_dest(&c.info, file);
    begin(c, width, height, inputSpace(QImage::Format_RGB32), quality, Markers{});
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
    if (!create(s.c) || !beginFile(s.c, file, size.width(), size.height(), std::clamp(quality, 1, 100)))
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
    const QByteArray exifSegment = exifSegmentOf(exifBlock);
    Markers markers;
    if (!exifSegment.isEmpty()) {
        markers.exifSegment = reinterpret_cast<const JOCTET*>(exifSegment.constData());
        markers.exifSegmentLength = unsigned(exifSegment.size());
    }
    if (!iccProfile.isEmpty()) {
        markers.icc = reinterpret_cast<const JOCTET*>(iccProfile.constData());
        markers.iccLength = unsigned(iccProfile.size());
    }
    Compression c;
    if (!create(c)
        || !compress(c, pixels.constBits(), pixels.bytesPerLine(), pixels.width(), pixels.height(),
                     inputSpace(pixels.format()), std::clamp(quality, 1, 100), markers)
        || !c.buffer || c.size == 0)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(c.buffer), qsizetype(c.size));
}

} // namespace kv::images
