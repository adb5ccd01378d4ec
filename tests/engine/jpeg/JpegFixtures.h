// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace kv::test {

enum class JpegColour { Gray, YCbCr, Rgb, Cmyk };
// The size of the chroma planes of a YCbCr JPEG: half both ways (4:2:0), half across (4:2:2), full (4:4:4).
enum class JpegChroma { Half, HalfAcross, Full };

struct JpegFixture {
    int width = 32;
    int height = 16;
    JpegColour colour = JpegColour::YCbCr;
    int quality = 95;
    JpegChroma chroma = JpegChroma::Half;
    bool progressive = false;
    bool optimized = false; // Huffman tables made for the picture
    // Sample of component `c` at (x, y); the default paints a smooth gradient.
    std::function<int(int x, int y, int c)> sample;
    QByteArray exif; // TIFF structure; written as an APP1 "Exif" segment when set
    QByteArray icc;  // written as APP2 ICC segments when set
};

// A JPEG file's bytes, written with libjpeg.
QByteArray makeJpeg(const JpegFixture& fixture);

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    bool optimized = false; // Huffman tables made for the picture
    std::vector<unsigned char> samples;
    QList<int> markers; // APPn and COM markers in file order (0xE0 for APP0, ...)
    int sampleAt(int x, int y, int c) const { return samples[size_t((y * width + x) * components + c)]; }
};

// Decodes with libjpeg into the file's own colour model (grayscale or RGB); nothing when it cannot.
std::optional<DecodedJpeg> readJpeg(const QByteArray& bytes);

// A minimal EXIF block (TIFF structure) holding IFD0 with just an orientation entry.
QByteArray exifWithOrientation(int orientation, bool littleEndian = true);

} // namespace kv::test
