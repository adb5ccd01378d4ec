// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <array>
#include <vector>

namespace kv::test {

// Files of kinds Qt does not write, coded here the way other programs write them.

// How a GIF is laid out: its frames (each a picture of its own), whether its image data closes with the
// end-of-information code and whether the file closes with the trailer byte.
struct GifLayout {
    int frames = 1;
    bool endCodes = true;
    bool trailer = true;
};
// The picture as a GIF (colours reduced to a palette of at most 256), LZW-coded as common encoders code it:
// a clear code first, the table cleared again when full. Further frames show the picture turned upside down.
QByteArray gifOf(const QImage &picture, const GifLayout &layout = {});

// One image block of a GIF made by gifOfBlocks: where it lies on the screen, its colour indices row by row (a
// single index fills the whole block), and what its graphic control extension says.
struct GifBlock {
    QRect area;
    std::vector<uchar> indices;
    int delay = 0; // hundredths of a second
    int disposal = 0;
    int transparent = -1;
    bool interlaced = false;
    QByteArray data = {}; // the coded data as stored (see gifCodes), instead of `indices`
};
// The global colour table of gifOfBlocks: red, green, blue and white, indices 0 to 3.
extern const std::array<QRgb, 4> gifBlockColours;
// A GIF of the blocks on a screen of `size`, each after its graphic control extension. Indices are coded with a
// clear code before each, so the code width never grows and any decoder must follow it.
QByteArray gifOfBlocks(QSize screen, const std::vector<GifBlock> &blocks, bool trailer = true);
// Codes of 3 bits (a minimum code size of 2: clear is 4, end 5) as a GIF image's data.
QByteArray gifCodes(const std::vector<int> &codes);

// An indexed picture (at most 16 colours for 4 bits, 256 for 8) as a run-length compressed BMP: runs of one
// colour as runs, stretches of differing colours given one by one, an end-of-row code after every row and the
// end-of-bitmap code last.
QByteArray runLengthBmpOf(const QImage &indexed, int bitsPerPixel);

// The picture's colours as a 24-bit BMP with a version 5 (124-byte) header that embeds `icc` after the pixels
// (colour space type 'MBED'), as colour-managed programs write it. The pixels are stored as they are, not
// converted: the profile tells what they mean.
QByteArray bmpWithProfile(const QImage &picture, const QByteArray &icc);

// A picture of `colours` colours in runs and scattered pixels, as an indexed image.
QImage indexedPicture(int width, int height, int colours);

// The picture's colours as a CMYK TIFF (naive separation: black from the darkest channel) of 8 or 16 bits per
// sample, the samples interleaved or in planes, LZW-compressed, with an unassociated alpha sample when asked,
// in strips of 8 rows or in 16 x 16 tiles (those at the right and bottom edges overhang the picture).
// The 16-bit samples are the 8-bit ones times 257, so both depths hold the same colours.
QByteArray cmykTiffOf(const QImage &picture, int bitsPerSample, bool alpha = false, bool planes = false,
                      bool tiled = false);

// The picture's colours as an 8-bit RGB TIFF, uncompressed, with the orientation tag as given (1-8): a classic
// TIFF, or a BigTIFF (libtiff's "w8") when `big`.
QByteArray rgbTiffOf(const QImage &picture, int orientation, bool big);

// A TIFF of two images, the second in a SubIFD the first directory points to, each 8-bit RGB. By default laid out as
// cameras write their raw files (DNG, NEF, ARW...) and some scanners their scans: a small preview first, marked as
// a reduced-resolution copy (NewSubfileType 1), and the picture in the SubIFD (where a camera keeps its sensor
// data). With `firstReduced` false, the other way round: the picture first and a reduced copy in the SubIFD.
struct SubIfdTiff {
    QImage first;
    QImage sub;
    bool firstReduced = true;
    bool dng = false; // a DNGVersion tag (1.4.0.0) in the first directory
    bool big = false; // a BigTIFF (libtiff's "w8")
};
QByteArray subIfdTiffOf(const SubIfdTiff &layout);

// What a HEIC written by libheif holds besides its picture: the rotation and mirroring boxes of an EXIF
// `orientation`, EXIF and XMP items and a colour profile when given, a thumbnail fitting `thumbnailBox` pixels when
// that is above 0; coded at `quality`.
struct HeicParts {
    int orientation = 1;
    QByteArray exif;
    int thumbnailBox = 0;
    QByteArray xmp = {};
    QByteArray icc = {};
    int quality = 90;
};
// An 8-bit HEIC of `stored` written with libheif, the way phones write them.
QByteArray heicOf(const QImage &stored, const HeicParts &parts);
inline QByteArray heicOf(const QImage &stored, int orientation = 1, const QByteArray &exif = {}, int thumbnailBox = 0) {
    return heicOf(stored, HeicParts{orientation, exif, thumbnailBox});
}

} // namespace kv::test
