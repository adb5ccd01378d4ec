// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QImage>
#include <QSize>

#include <array>
#include <utility>

namespace kv::test {

// An animated WebP of two lossless frames of `frameSize`, 100 ms each: red, then blue.
QByteArray animatedWebP(QSize frameSize);

// A TIFF file of these pages, as Debian's tiffcp joins single-page files: a classic TIFF, or with `bigTiff` a
// BigTIFF (the layout for files past 4 GiB, which tiffcp -8 writes). Empty when tiffcp fails.
QByteArray joinedTiff(const QList<QImage>& pages, bool bigTiff = false);

// The image as PNG file bytes, as Qt writes them (its colour space as an iCCP chunk).
QByteArray pngOf(const QImage& image);

// How libpng is asked to write a PNG: Adam7 interlacing (Qt writes none), the deflate level, the row filters
// (0: libpng's own choice) and whether the image's resolution goes into a pHYs chunk.
struct LibpngCoding {
    bool interlaced = false;
    int level = 1;
    int filters = 0;
    bool resolution = false;
};
// The image as an 8-bit RGB PNG (RGBA when it has alpha) written by libpng, by default at a low compression level.
QByteArray pngByLibpng(const QImage& image, const LibpngCoding& coding);
inline QByteArray pngByLibpng(const QImage& image, bool interlaced) {
    return pngByLibpng(image, LibpngCoding{interlaced});
}

// The image's colours as a plain 8-bit RGB PNG (alpha dropped; 8-bit gray for a Grayscale8 image) with the
// given chunks, type and contents, between its header and its pixels: colour statements the way other programs
// write them.
QByteArray pngWithChunks(const QImage& image, const QList<std::pair<QByteArray, QByteArray>>& chunks);
// The contents of a gAMA chunk for a file gamma (0.45455 for the usual 1/2.2), and of a cHRM chunk for the
// white point and the red, green and blue primaries, as x, y pairs.
QByteArray gammaChunk(double fileGamma);
QByteArray chromaticitiesChunk(const std::array<double, 8>& points);
// The points of sRGB (D65 white) as a cHRM chunk gives them.
inline constexpr std::array<double, 8> srgbChromaticities{0.3127, 0.329, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};

// An animated PNG of `frames` (one size, coded as pngWithChunks codes them), 1/10 s each. The first is the default
// image the image data holds: a frame of the animation too, or shown only where the animation is not.
QByteArray animatedPng(const QList<QImage>& frames, bool defaultImageIsFrame = true);

// The contents of a text chunk of `type` ("tEXt", "zTXt" or "iTXt", the last compressed when `compressed`) that
// keeps `bytes` under `keyword` ("Raw profile type exif", say) as some programs keep a PNG's EXIF: a line naming
// the profile, one giving its length, then its bytes as hex digits, 72 to a line.
QByteArray rawProfileChunk(const QByteArray& type, const QByteArray& keyword, const QByteArray& bytes,
                           bool compressed = false);

// Hostile JPEGs made from a real one (`jpeg`, as any encoder writes it):
// `count` small ICC chunks of a profile that never completes, right after the start marker, before the frame
// header;
QByteArray jpegWithManySegments(const QByteArray& jpeg, int count);
// a progressive JPEG (`progressiveJpeg`) whose last scan is repeated `count` more times.
QByteArray jpegWithRepeatedScan(const QByteArray& progressiveJpeg, int count);

} // namespace kv::test
