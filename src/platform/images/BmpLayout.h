// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <optional>

namespace kv::images {

// How a BMP stores its pixels, read from its headers alone. Every header size that writers use is read the
// same way: the 12-byte OS/2 1.x core header, OS/2 2.x headers of 16 to 64 bytes, and the Windows headers of
// 40, 52, 56, 108 and 124 bytes.
struct BmpLayout {
    // `Linear64`: 64-bit pixels, four 16-bit channels of linear light in fixed point. It and `Other` are not
    // decoded here.
    enum class Coding { Rgb, RunLength8, RunLength4, BitFields, Linear64, Other };

    qint64 width = 0;
    qint64 height = 0;    // always positive; `topDown` tells the order of the rows
    bool topDown = false; // a negative height in the header: the first row stored is the top one
    int bitsPerPixel = 0;
    Coding coding = Coding::Rgb;
    // Red, green, blue and alpha masks of 16- and 32-bit pixels (the defaults where the file gives none); an
    // alpha mask of 0 means the pixels are opaque.
    std::array<quint32, 4> masks{};
    qsizetype paletteAt = 0;
    int paletteEntries = 0;    // as many as the file holds, at most 2^bitsPerPixel
    int paletteEntryBytes = 4; // 3 in the OS/2 1.x core header
    qsizetype pixelsAt = 0;
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    // The colour profile a version 5 header embeds, where it lies inside the file and its own header agrees
    // with the size given; 0 bytes when there is none. A profile the header names by a file is never opened.
    qsizetype profileAt = 0;
    qsizetype profileBytes = 0;

    bool isDecoded() const { return coding != Coding::Linear64 && coding != Coding::Other; }
    bool hasPalette() const { return bitsPerPixel <= 8; }
    bool hasAlpha() const { return masks[3] != 0; }
    // Bytes of one stored row of an uncoded bitmap: whole 32-bit words.
    qint64 rowBytes() const { return (width * bitsPerPixel + 31) / 32 * 4; }
};

// The layout, or nothing when the headers are cut or hold what no BMP holds: a bit count that is not 1, 2, 4, 8,
// 16, 24, 32 or 64 (or not the one its coding needs), a width or height of 0, or masks in a file with palette
// pixels. Compressions this reader does not decode (JPEG or PNG inside, OS/2 Huffman or 24-bit runs) are given
// as `Coding::Other`. Sides are as the header gives them, the most negative height too (2^31 rows): the caller
// checks them against its limits.
// `headersCut`, when given, tells whether the file ends inside its headers.
std::optional<BmpLayout> readBmpLayout(const QByteArray &fileBytes, bool *headersCut = nullptr);

} // namespace kv::images
