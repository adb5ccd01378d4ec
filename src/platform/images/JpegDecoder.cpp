// SPDX-License-Identifier: MIT
#include "platform/images/JpegDecoder.h"

#include "platform/UserFiles.h"
#include "platform/images/DecodeLimits.h"

#include <QScopeGuard>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>

#include "platform/images/JpegReadGuard.h"

namespace kv::images {
namespace {

// One decompression; libjpeg's longjmp stays inside the small functions below, which own no C++ objects.
struct Decompression {
    // Value-initialised, so every field starts at zero until libjpeg fills it.
    jpeg_decompress_struct info{};
    JpegReadGuard guard{};
    JpegChunkedSource source{};
    bool created = false; // false when libjpeg could not set itself up: nothing is read then

    explicit Decompression(const QByteArray& bytes) {
        // The guard is installed on `info` before creation, so it is already in place while
        // createGuardedDecompress runs.
        installJpegReadGuard(info, guard, false, false);
        created = createGuardedDecompress(info, guard);
        if (created)
            source.attach(info, bytes);
    }
    // Runs whenever the object leaves scope, so every early return in the callers gives libjpeg's
    // memory back.
    ~Decompression() { jpeg_destroy_decompress(&info); }
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;
};

bool readHeader(jpeg_decompress_struct& info, JpegReadGuard& guard) {
    // When a libjpeg error jumps back to guard.jump, setjmp returns nonzero and the header counts
    // as unread. Any result other than JPEG_HEADER_OK is also false.
    if (setjmp(guard.jump))
        return false;
    return jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
}

bool readHeader(Decompression& d) {
    // A decompression that was never created is not touched.
    return d.created && readHeader(d.info, d.guard);
}

// The output size for the scale and colour chosen.
bool calculateOutput(Decompression& d) {
    if (setjmp(d.guard.jump))
        return false;
    // Applies the scale_num/scale_denom and out_color_space set before this call, so output_width
    // and output_height hold the final size only after it.
    jpeg_calc_output_dimensions(&d.info);
    return true;
}

bool isCmyk(const jpeg_decompress_struct& info) {
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// Reads every row into `image`; CMYK rows go through `cmykRow` and are turned into RGB (of the image's three or
// four bytes a pixel) here.
bool readRows(Decompression& d, QImage& image, unsigned char* cmykRow) {
    // The step matters only for CMYK rows: RGB888 takes 3 bytes a pixel and RGBX8888 takes 4.
    // Grayscale rows are decoded straight into the image and never use it.
    const int step = image.format() == QImage::Format_RGB888 ? 3 : 4;
    if (setjmp(d.guard.jump))
        return false;
    jpeg_start_decompress(&d.info);
    // Adobe's CMYK JPEGs store the inks inverted (0 = full ink).
    const bool inverted = d.info.saw_Adobe_marker;
    while (d.info.output_scanline < d.info.output_height) {
        const int y = int(d.info.output_scanline);
        // Rows that are not CMYK decode straight into the image's scanline. CMYK rows go to the
        // four-byte scratch row first.
        JSAMPROW row = cmykRow ? cmykRow : image.scanLine(y);
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1)
            return false;
        if (cmykRow) {
            uchar* out = image.scanLine(y);
            for (JDIMENSION x = 0; x < d.info.output_width; ++x) {
                const unsigned char* p = cmykRow + x * 4;
                // Not inverted, a pixel with C=M=Y=0 and K=0 gives k=255 and ink=255, so the
                // result is 255 (white). Inverted, K=128 with C=255 gives 255*128/255 = 128.
                const int k = inverted ? p[3] : 255 - p[3];
                for (int c = 0; c < 3; ++c) {
                    const int ink = inverted ? p[c] : 255 - p[c];
                    out[x * step + c] = uchar(ink * k / 255);
                }
                if (step == 4)
                    out[x * 4 + 3] = 255;
            }
        }
    }
    // Reached only once every row has been read.
    jpeg_finish_decompress(&d.info);
    return true;
}

// The smallest of 1/8, 1/4 and 1/2 that still gives `atLeast`: the inverse DCT then makes the smaller
// picture directly, far cheaper than decoding it whole and shrinking it.
void reduceToAtLeast(jpeg_decompress_struct& info, QSize atLeast) {
    // With no size given, the picture stays at full size.
    if (atLeast.width() <= 0 || atLeast.height() <= 0)
        return;
    // The smallest reduction is tried first, with each side rounded up. For example, 4000x3000
    // with atLeast 800x600: 1/8 gives 500x375, which is too small; 1/4 gives 1000x750, so the
    // denominator is 4.
    for (const unsigned denominator : {8u, 4u, 2u}) {
        if ((info.image_width + denominator - 1) / denominator >= unsigned(atLeast.width())
            && (info.image_height + denominator - 1) / denominator >= unsigned(atLeast.height())) {
            info.scale_num = 1;
            info.scale_denom = denominator;
            return;
        }
    }
}

bool startRows(Decompression& d) {
    if (setjmp(d.guard.jump))
        return false;
    // Kept apart from readRows so that JpegRowReader can start the decompression on its first row.
    jpeg_start_decompress(&d.info);
    return true;
}

bool readOneRow(Decompression& d, uchar* into) {
    if (setjmp(d.guard.jump))
        return false;
    JSAMPROW row = into;
    // `into` must hold output_width * 4 bytes, since the reader asks for RGBX.
    return jpeg_read_scanlines(&d.info, &row, 1) == 1;
}

} // namespace

struct JpegRowReader::State {
    // Declared before `d`, so it is destroyed after it: the source reads these bytes for as long
    // as the decompression lives.
    QByteArray bytes; // read by the decompression as it goes
    std::optional<Decompression> d;
    QSize size;
    bool started = false;
    bool failed = false;
};

std::unique_ptr<JpegRowReader> JpegRowReader::open(const QByteArray& fileBytes, QSize atLeast) {
    if (fileBytes.isEmpty())
        return nullptr;
    std::unique_ptr<JpegRowReader> reader(new JpegRowReader);
    State& s = *reader->m_state;
    s.bytes = fileBytes;
    // Built on s.bytes rather than fileBytes, so the source reads bytes that the reader owns.
    Decompression& d = s.d.emplace(s.bytes);
    // CMYK and YCCK are refused because the rows are handed out without the conversion that
    // readRows does.
    if (!readHeader(d) || !withinDecodeLimits(d.info.image_width, d.info.image_height) || isCmyk(d.info))
        return nullptr;
    d.info.out_color_space = JCS_EXT_RGBX; // grayscale too, as three equal channels
    reduceToAtLeast(d.info, atLeast);
    if (!calculateOutput(d))
        return nullptr;
    s.size = QSize(int(d.info.output_width), int(d.info.output_height));
    return reader;
}

JpegRowReader::JpegRowReader() : m_state(std::make_unique<State>()) {}

JpegRowReader::~JpegRowReader() = default;

QSize JpegRowReader::size() const {
    return m_state->size;
}

bool JpegRowReader::readRow(uchar* into) {
    State& s = *m_state;
    if (s.failed || !s.d)
        return false;
    // The first call starts the decompression. A failure here sets `failed`, so every later call
    // returns false.
    if (!s.started) {
        s.started = true;
        if (!startRows(*s.d)) {
            s.failed = true;
            return false;
        }
    }
    // After the last row, or on damaged data, the reader fails for good.
    if (s.d->info.output_scanline >= s.d->info.output_height || !readOneRow(*s.d, into)) {
        s.failed = true;
        return false;
    }
    return true;
}

std::optional<QSize> jpegPixelSize(const QByteArray& fileBytes) {
    if (fileBytes.isEmpty())
        return std::nullopt;
    // Reads only the header, so no decode limit applies.
    Decompression d(fileBytes);
    if (!readHeader(d))
        return std::nullopt;
    return QSize(int(d.info.image_width), int(d.info.image_height));
}

std::optional<QSize> jpegFilePixelSize(const QString& path) {
    const int fd = userfiles::openForReading(path);
    if (fd < 0)
        return std::nullopt;
    // Closes the descriptor on every return, after jpeg_destroy_decompress.
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    jpeg_decompress_struct info;
    // Zeroed, as Decompression's value-initialisation does.
    std::memset(&info, 0, sizeof info);
    JpegReadGuard guard;
    JpegFileSource source;
    installJpegReadGuard(info, guard, false, false);
    // Short-circuits: attach runs only after creation succeeds, and the header is read only after
    // attach succeeds.
    const bool read = createGuardedDecompress(info, guard) && source.attach(info, fd) && readHeader(info, guard);
    // Taken before the struct is destroyed, and returned only when `read` is true.
    const QSize size(int(info.image_width), int(info.image_height));
    jpeg_destroy_decompress(&info);
    return read ? std::optional<QSize>(size) : std::nullopt;
}

std::optional<QImage> decodeJpeg(const QByteArray& fileBytes, QSize atLeast, JpegPixels pixels) {
    if (fileBytes.isEmpty())
        return std::nullopt;
    Decompression d(fileBytes);
    if (!readHeader(d) || !withinDecodeLimits(d.info.image_width, d.info.image_height))
        return std::nullopt;
    const bool gray = d.info.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = isCmyk(d.info);
    const bool packed = pixels == JpegPixels::Rgb;
    // Grayscale keeps one channel. CMYK is requested as is, for the conversion in readRows. Other
    // colour goes to RGB or RGBX, as `pixels` asks.
    d.info.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : packed ? JCS_RGB : JCS_EXT_RGBX;
    reduceToAtLeast(d.info, atLeast);
    if (!calculateOutput(d))
        return std::nullopt;
    QImage image(int(d.info.output_width), int(d.info.output_height),
                 gray ? QImage::Format_Grayscale8 : packed ? QImage::Format_RGB888 : QImage::Format_RGBX8888);
    // A null image means the pixels could not be allocated.
    if (image.isNull())
        return std::nullopt;
    // Holds one output row at 4 bytes a pixel for CMYK; empty otherwise.
    std::vector<unsigned char> cmykRow(cmyk ? size_t(d.info.output_width) * 4 : 0);
    if (!readRows(d, image, cmyk ? cmykRow.data() : nullptr))
        return std::nullopt;
    return image;
}

} // namespace kv::images
