// SPDX-License-Identifier: MIT
#include "platform/images/TiffCmyk.h"

#include "platform/images/DecodeLimits.h"
#include "platform/images/TiffSupport.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace kv::images {
namespace {

constexpr int inks = 4;

// A 16-bit sample rounded to 8 bits.
int eightBits(quint16 sample) {
    return (sample * 255 + 32767) / 65535;
}

// One 8-bit CMYK pixel as libtiff's RGBA reader makes it.
QRgb rgbOf(int c, int m, int y, int k, int alpha) {
    const int white = 255 - k;
    return qRgba(white * (255 - c) / 255, white * (255 - m) / 255, white * (255 - y) / 255, alpha);
}

struct Layout {
    quint32 width = 0;
    quint32 height = 0;
    int samples = 0;
    bool planes = false;
    bool alpha = false;         // the sample after the inks is alpha
    bool premultiplied = false; // ... and multiplied into the inks
    quint32 tileWidth = 0;      // 0: the page is in strips
    quint32 bandRows = 0;       // the rows of one strip, or of one row of tiles
};

// Reads band `band` of one plane (every plane's samples when they are interleaved) into `out`, the band's rows
// over the page's whole width: one strip, or the row of tiles across the page, each cut to the page.
bool readBand(TIFF *tiff, const Layout &layout, int plane, quint32 band, quint32 rows, std::vector<quint16> &out,
              std::vector<quint16> &tile) {
    const TiffLibrary &lib = libtiff();
    const std::size_t perPixel = layout.planes ? 1 : std::size_t(layout.samples);
    const std::size_t width = layout.width;
    if (layout.tileWidth == 0) {
        const quint32 stripsPerPlane = (layout.height + layout.bandRows - 1) / layout.bandRows;
        const tmsize_t wanted = tmsize_t(width * rows * perPixel * sizeof(quint16));
        return lib.TIFFReadEncodedStrip(tiff, quint32(plane) * stripsPerPlane + band, out.data(), wanted) >= wanted;
    }
    const std::size_t tileRow = std::size_t(layout.tileWidth) * perPixel;
    const tmsize_t wanted = tmsize_t(tileRow * layout.bandRows * sizeof(quint16));
    for (quint32 left = 0; left < layout.width; left += layout.tileWidth) {
        const quint32 index = lib.TIFFComputeTile(tiff, left, band * layout.bandRows, 0, quint16(plane));
        if (lib.TIFFReadEncodedTile(tiff, index, tile.data(), wanted) < wanted)
            return false;
        const std::size_t columns = std::min<std::size_t>(layout.tileWidth, width - left) * perPixel;
        for (quint32 row = 0; row < rows; ++row)
            std::copy_n(tile.data() + row * tileRow, columns, out.data() + (row * width + left) * perPixel);
    }
    return true;
}

std::optional<Layout> deepCmykLayout(TIFF *tiff) {
    const TiffLibrary &lib = libtiff();
    quint16 photometric = 0;
    quint16 bits = 0;
    quint16 samples = 0;
    quint16 inkSet = INKSET_CMYK;
    quint16 planar = PLANARCONFIG_CONTIG;
    quint16 extraCount = 0;
    quint16 *extraKinds = nullptr;
    Layout layout;
    if (!lib.TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_SEPARATED
        || !lib.TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits) || bits != 16
        || !lib.TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) || samples < inks
        || !lib.TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width)
        || !lib.TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height))
        return std::nullopt;
    lib.TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
    lib.TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    lib.TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    if (inkSet != INKSET_CMYK || samples - extraCount != inks || !withinDecodeLimits(layout.width, layout.height))
        return std::nullopt;
    if (lib.TIFFIsTiled(tiff)) {
        // A tile may overhang a small page (256 x 256 tiles over a 40 x 30 page are common), but one that claims
        // far more than the page would only take memory.
        if (!lib.TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &layout.tileWidth)
            || !lib.TIFFGetField(tiff, TIFFTAG_TILELENGTH, &layout.bandRows) || layout.tileWidth == 0
            || layout.bandRows == 0
            || qint64(layout.tileWidth) * layout.bandRows > std::max<qint64>(qint64(layout.width) * layout.height, 1 << 20))
            return std::nullopt;
    } else {
        layout.bandRows = layout.height;
        lib.TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &layout.bandRows);
        layout.bandRows = std::clamp<quint32>(layout.bandRows, 1, layout.height);
    }
    layout.samples = samples;
    layout.planes = planar == PLANARCONFIG_SEPARATE;
    if (extraCount > 0 && extraKinds) {
        layout.alpha = extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || extraKinds[0] == EXTRASAMPLE_UNASSALPHA;
        layout.premultiplied = extraKinds[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    return layout;
}

// The planes read (every sample in one when they are interleaved), and the samples one band of a plane holds.
int planesRead(const Layout &layout) {
    return layout.planes ? (layout.alpha ? inks + 1 : inks) : 1;
}
std::size_t samplesPerPixelRead(const Layout &layout) {
    return layout.planes ? 1 : std::size_t(layout.samples);
}
std::size_t bandSampleCount(const Layout &layout) {
    return std::size_t(layout.width) * std::min(layout.bandRows, layout.height) * samplesPerPixelRead(layout);
}
std::size_t tileSampleCount(const Layout &layout) {
    return std::size_t(layout.tileWidth) * layout.bandRows * samplesPerPixelRead(layout);
}

// What `act` makes of the file's first page and its layout; nothing when that is no 16-bit CMYK page.
template <typename Act>
auto onDeepCmykPage(const QByteArray &fileBytes, Act act) -> std::optional<typename std::invoke_result_t<Act, TIFF *, const Layout &>::value_type> {
    if (!fileBytes.startsWith("II") && !fileBytes.startsWith("MM"))
        return std::nullopt;
    MemoryTiff file(fileBytes);
    TIFF *tiff = file.open("rm"); // memory mapping is not offered; "m" keeps libtiff from asking
    if (!tiff)
        return std::nullopt;
    const std::unique_ptr<TIFF, void (*)(TIFF *)> closing(tiff, [](TIFF *t) { libtiff().TIFFClose(t); });
    const std::optional<Layout> layout = deepCmykLayout(tiff);
    if (!layout)
        return std::nullopt;
    return act(tiff, *layout);
}

// Reads the page's rows into `image`, a band of rows (one strip or one row of tiles, of every plane) at a time.
bool readRows(TIFF *tiff, const Layout &layout, QImage &image) {
    const quint32 bands = (layout.height + layout.bandRows - 1) / layout.bandRows;
    const int planes = planesRead(layout);
    const std::size_t perPixel = samplesPerPixelRead(layout);
    const std::size_t width = layout.width;
    // Each plane's band made in its place: filled from a model, the outer vector would hold the model beside them.
    std::vector<std::vector<quint16>> bandSamples(static_cast<std::size_t>(planes));
    for (std::vector<quint16> &samples : bandSamples)
        samples.resize(bandSampleCount(layout));
    std::vector<quint16> tile(tileSampleCount(layout));
    for (quint32 band = 0; band < bands; ++band) {
        const quint32 top = band * layout.bandRows;
        const quint32 rows = std::min(layout.bandRows, layout.height - top);
        for (int plane = 0; plane < planes; ++plane) {
            if (!readBand(tiff, layout, plane, band, rows, bandSamples[std::size_t(plane)], tile))
                return false;
        }
        for (quint32 row = 0; row < rows; ++row) {
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(int(top + row)));
            for (std::size_t x = 0; x < width; ++x) {
                const std::size_t at = (row * width + x) * perPixel;
                const auto sample = [&](int s) {
                    return eightBits(layout.planes ? bandSamples[std::size_t(s)][at] : bandSamples[0][at + std::size_t(s)]);
                };
                const int alpha = layout.alpha ? sample(inks) : 255;
                // Inks stored multiplied by their alpha are divided out again: the conversion takes whole inks.
                const auto ink = [&](int s) {
                    const int value = sample(s);
                    return layout.premultiplied && alpha > 0 ? std::min(255, value * 255 / alpha) : value;
                };
                out[x] = rgbOf(ink(0), ink(1), ink(2), ink(3), alpha);
            }
        }
    }
    return true;
}

} // namespace

std::optional<qint64> deepCmykTiffBufferBytes(const QByteArray &fileBytes) {
    return onDeepCmykPage(fileBytes, [](TIFF *, const Layout &layout) -> std::optional<qint64> {
        const qint64 samples = qint64(planesRead(layout)) * qint64(bandSampleCount(layout)) + qint64(tileSampleCount(layout));
        return samples * qint64(sizeof(quint16));
    });
}

std::optional<QImage> decodeDeepCmykTiff(const QByteArray &fileBytes) {
    return onDeepCmykPage(fileBytes, [](TIFF *tiff, const Layout &layout) -> std::optional<QImage> {
        QImage image(int(layout.width), int(layout.height), layout.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull() || !readRows(tiff, layout, image))
            return std::nullopt;
        return image;
    });
}

} // namespace kv::images
