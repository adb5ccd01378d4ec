// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace kv::jpeg {

// A whole image in memory as 8-bit samples, rows top to bottom: 1 component (grayscale) or 3 (RGB).
struct Pixels {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<unsigned char> samples;
};

// Markers that can travel from a decoded file into an encoded one.
struct Markers {
    QByteArray exif; // TIFF structure without the "Exif\0\0" header
    QByteArray icc;
};

// Decodes a JPEG stream completely and turns it upright (its EXIF orientation applied). Grayscale stays
// grayscale; everything the library can turn into RGB comes out as RGB. Nothing when the stream is no JPEG,
// is damaged (truncated, bad entropy data), is too large, takes longer than `timeLimit`, or has a colour space
// the library cannot convert (CMYK, YCCK). With `markers`, the EXIF block (its orientation set to upright)
// and ICC profile are returned there. With `damaged`, whether a failure was damaged data or the time limit
// (rather than a colour space or size the codec does not take).
std::optional<Pixels> decode(std::FILE* file, Markers* markers = nullptr, bool* damaged = nullptr,
                             std::chrono::milliseconds timeLimit = std::chrono::minutes(5));

// Encodes with the library's maximum-compression profile: progressive scans and optimised Huffman tables
// (and trellis quantisation under mozjpeg), quantisation tables limited to baseline values. Quality is clamped
// to 0-100. False on any library or write error.
bool encode(std::FILE* file, const Pixels& pixels, int quality, const Markers& markers = {});

// The orientation (1-8) stored in an EXIF block (TIFF structure), 1 when it has none or is malformed.
int exifOrientation(const QByteArray& exif);
// The block with its orientation entry set to 1; unchanged when it has none.
QByteArray exifWithUprightOrientation(QByteArray exif);

// Applies an EXIF orientation to the pixels.
Pixels orientUpright(const Pixels& stored, int orientation);

} // namespace kv::jpeg
