// SPDX-License-Identifier: MIT
#include "platform/images/TiffCmyk.h"

#include "platform/images/DecodeLimits.h"
#include "platform/images/TiffSupport.h"

#include <algorithm>
#include <memory>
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
};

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
        || lib.TIFFIsTiled(tiff) || !lib.TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width)
        || !lib.TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height))
        return std::nullopt;
    lib.TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
    lib.TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    lib.TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    if (inkSet != INKSET_CMYK || samples - extraCount != inks || !withinDecodeLimits(layout.width, layout.height))
        return std::nullopt;
    layout.samples = samples;
    layout.planes = planar == PLANARCONFIG_SEPARATE;
    if (extraCount > 0 && extraKinds) {
        layout.alpha = extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || extraKinds[0] == EXTRASAMPLE_UNASSALPHA;
        layout.premultiplied = extraKinds[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    return layout;
}

// Reads the page's rows into `image`, a band of rows (one strip of every plane) at a time.
bool readRows(TIFF *tiff, const Layout &layout, QImage &image) {
    const TiffLibrary &lib = libtiff();
    quint32 rowsPerStrip = layout.height;
    lib.TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<quint32>(rowsPerStrip, 1, layout.height);
    const quint32 stripsPerPlane = (layout.height + rowsPerStrip - 1) / rowsPerStrip;
    const int used = layout.alpha ? inks + 1 : inks;
    const int planes = layout.planes ? used : 1;
    const std::size_t perPixel = layout.planes ? 1 : std::size_t(layout.samples);
    const std::size_t width = layout.width;
    std::vector<std::vector<quint16>> bands(std::size_t(planes), std::vector<quint16>(width * rowsPerStrip * perPixel));
    for (quint32 band = 0; band < stripsPerPlane; ++band) {
        const quint32 top = band * rowsPerStrip;
        const quint32 rows = std::min(rowsPerStrip, layout.height - top);
        const tmsize_t wanted = tmsize_t(width * rows * perPixel * sizeof(quint16));
        for (int plane = 0; plane < planes; ++plane) {
            const quint32 strip = quint32(plane) * stripsPerPlane + band;
            if (lib.TIFFReadEncodedStrip(tiff, strip, bands[std::size_t(plane)].data(), wanted) < wanted)
                return false;
        }
        for (quint32 row = 0; row < rows; ++row) {
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(int(top + row)));
            for (std::size_t x = 0; x < width; ++x) {
                const std::size_t at = (row * width + x) * perPixel;
                const auto sample = [&](int s) {
                    return eightBits(layout.planes ? bands[std::size_t(s)][at] : bands[0][at + std::size_t(s)]);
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

std::optional<QImage> decodeDeepCmykTiff(const QByteArray &fileBytes) {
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
    QImage image(int(layout->width), int(layout->height), layout->alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull() || !readRows(tiff, *layout, image))
        return std::nullopt;
    return image;
}

} // namespace kv::images
