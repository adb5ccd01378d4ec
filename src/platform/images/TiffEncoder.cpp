// SPDX-License-Identifier: MIT
#include "platform/images/TiffEncoder.h"

#include "platform/images/TiffSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace kv::images {
namespace {

// The sample layout written for an image.
struct Layout {
    QImage pixels; // rows exactly as written
    int samples = 3;
    int bits = 8;
    bool alpha = false;
};

Layout layoutFor(const QImage& image, TiffCompression compression) {
    const bool jpeg = compression == TiffCompression::Jpeg;
    const bool deep = !jpeg && (image.depth() == 64 || image.format() == QImage::Format_Grayscale16);
    const bool gray = image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16;
    const bool alpha = !jpeg && image.hasAlphaChannel();
    Layout layout;
    layout.bits = deep ? 16 : 8;
    layout.alpha = alpha;
    if (gray) {
        layout.samples = 1;
        layout.pixels = image.convertToFormat(deep ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
    } else if (deep) {
        layout.samples = alpha ? 4 : 3;
        layout.pixels = image.convertToFormat(alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
    } else {
        layout.samples = alpha ? 4 : 3;
        layout.pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    }
    return layout;
}

bool writeRows(TIFF* tiff, const Layout& layout) {
    const QImage& pixels = layout.pixels;
    // libtiff's predictor rewrites the row it is given, so each row is copied first: the caller's image is
    // shared with `pixels` and must stay untouched. 16-bit colour without alpha drops Qt's fourth channel.
    const bool dropFourth = layout.bits == 16 && layout.samples == 3;
    const size_t rowBytes = size_t(pixels.width()) * size_t(layout.samples) * size_t(layout.bits / 8);
    std::vector<uchar> row(rowBytes);
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* line = pixels.constScanLine(y);
        if (dropFourth) {
            const size_t sampleBytes = 3 * sizeof(quint16);
            for (int x = 0; x < pixels.width(); ++x)
                std::memcpy(row.data() + size_t(x) * sampleBytes, line + size_t(x) * 4 * sizeof(quint16), sampleBytes);
        } else {
            std::memcpy(row.data(), line, rowBytes);
        }
        if (libtiff().TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) < 0)
            return false;
    }
    return true;
}

// Every tag of the file but its pixels; the strip size follows from the row length.
void setTags(TIFF* tiff, QSize size, int samples, int bits, bool alpha, TiffCompression compression, int quality,
             const QByteArray& iccProfile) {
    const auto set = libtiff().TIFFSetField;
    const bool jpeg = compression == TiffCompression::Jpeg;
    set(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
    set(tiff, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
    set(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    set(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    set(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    set(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    set(tiff, TIFFTAG_XRESOLUTION, 72.0f);
    set(tiff, TIFFTAG_YRESOLUTION, 72.0f);
    set(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (alpha) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        set(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    const bool gray = samples == 1;
    if (jpeg) {
        set(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        set(tiff, TIFFTAG_JPEGQUALITY, std::clamp(quality, 1, 100));
        set(tiff, TIFFTAG_PHOTOMETRIC, gray ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_YCBCR);
        if (!gray)
            set(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB); // libjpeg converts our RGB rows
    } else {
        set(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        set(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        set(tiff, TIFFTAG_PHOTOMETRIC, gray ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    }
    // LZW starts its table afresh in every strip: strips of about 256 KB rather than the library's 8 KB let it
    // learn from more rows (wide images otherwise get one row per strip and code a tenth larger). JPEG strips
    // stay the library's choice, a whole number of its blocks.
    const qint64 rowBytes = qint64(size.width()) * samples * bits / 8;
    const uint32_t lzwRows =
        uint32_t(std::clamp<qint64>((qint64(1) << 18) / std::max<qint64>(1, rowBytes), 1, size.height()));
    set(tiff, TIFFTAG_ROWSPERSTRIP, jpeg ? libtiff().TIFFDefaultStripSize(tiff, 0) : lzwRows);
    if (!iccProfile.isEmpty())
        set(tiff, TIFFTAG_ICCPROFILE, uint32_t(iccProfile.size()), iccProfile.constData());
}

} // namespace

std::optional<QByteArray> encodeTiff(const QImage& image, TiffCompression compression, int quality,
                                     const QByteArray& iccProfile) {
    if (image.isNull())
        return std::nullopt;
    const Layout layout = layoutFor(image, compression);
    if (layout.pixels.isNull())
        return std::nullopt;
    MemoryTiff memory;
    TIFF* tiff = memory.open("w");
    if (!tiff)
        return std::nullopt;
    setTags(tiff, layout.pixels.size(), layout.samples, layout.bits, layout.alpha, compression, quality, iccProfile);
    const bool written = writeRows(tiff, layout) && libtiff().TIFFWriteDirectory(tiff);
    libtiff().TIFFClose(tiff);
    if (!written || memory.bytes().isEmpty())
        return std::nullopt;
    return memory.bytes();
}

struct TiffRowWriter::State {
    TIFF* tiff = nullptr;
    QSize size;
    std::vector<uchar> row;
    int rowsWritten = 0;
    bool failed = false;

    ~State() {
        if (tiff)
            libtiff().TIFFClose(tiff);
    }
};

TiffRowWriter::TiffRowWriter() : m_state(std::make_unique<State>()) {}
TiffRowWriter::~TiffRowWriter() = default;

std::unique_ptr<TiffRowWriter> TiffRowWriter::start(int fd, QSize size, int channels, const QByteArray& iccProfile) {
    if (fd < 0 || size.isEmpty() || (channels != 1 && channels != 3 && channels != 4))
        return nullptr;
    if (!initialiseTiff())
        return nullptr;
    std::unique_ptr<TiffRowWriter> writer(new TiffRowWriter);
    State& s = *writer->m_state;
    // libtiff closes the descriptor it is given; the caller keeps its own.
    const int own = ::dup(fd);
    s.tiff = own >= 0 ? libtiff().TIFFFdOpen(own, "rows", "w") : nullptr;
    if (!s.tiff) {
        if (own >= 0)
            ::close(own);
        return nullptr;
    }
    s.size = size;
    s.row.resize(std::size_t(size.width()) * std::size_t(channels));
    setTags(s.tiff, size, channels, 8, channels == 4, TiffCompression::Lzw, 0, iccProfile);
    return writer;
}

bool TiffRowWriter::writeRow(const uchar* row) {
    State& s = *m_state;
    if (s.failed || s.rowsWritten >= s.size.height()) {
        s.failed = true;
        return false;
    }
    // The predictor rewrites the row it is given.
    std::copy_n(row, s.row.size(), s.row.data());
    s.failed = libtiff().TIFFWriteScanline(s.tiff, s.row.data(), uint32_t(s.rowsWritten++), 0) < 0;
    return !s.failed;
}

bool TiffRowWriter::finish() {
    State& s = *m_state;
    if (!s.failed && s.rowsWritten == s.size.height() && libtiff().TIFFWriteDirectory(s.tiff)) {
        libtiff().TIFFClose(s.tiff);
        s.tiff = nullptr;
        return true;
    }
    s.failed = true;
    return false;
}

} // namespace kv::images
