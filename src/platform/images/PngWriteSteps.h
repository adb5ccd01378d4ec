// SPDX-License-Identifier: MIT
#pragma once

#include "platform/images/PngEncoder.h"

#include <QByteArray>
#include <QString>

#include <png.h>

#include <cstdio>

namespace kv::images {

// The steps of writing a PNG with libpng. libpng leaves a failing step by longjmp back to the setjmp of that
// step, so each step is a small function whose frame, and the frames of what it calls, hold only plain C data:
// the jump skips no destructor. Every C++ object the steps use lives in a caller's frame, and is handed in as
// plain data. No C++ exception passes through libpng either: the write callback catches its own.

// What libpng said when it failed: its error, and the last warning before it, which often names the cause
// ("Invalid IHDR data" follows "Image width exceeds user limit in IHDR").
struct PngWriteFailure {
    char error[160];
    char warning[160];

    QString reason() const;
};

// A write struct (and its info struct) whose errors and warnings land in `failure` instead of the standard
// error output. Both null when memory ran out.
struct PngWriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
};
PngWriteStructs createPngWriter(PngWriteFailure& failure);
void destroyPngWriter(PngWriteStructs& structs);

// The chunks written besides the pixels, pointing into bytes the caller keeps.
struct PngChunkSet {
    const char* iccName = nullptr;
    const unsigned char* icc = nullptr;
    png_uint_32 iccLength = 0;
    bool srgb = false;
    png_fixed_point gamma = 0; // gAMA: 100000 times the file gamma; 0 for none
    png_uint_32 dotsPerMeterX = 0;
    png_uint_32 dotsPerMeterY = 0;
    const png_text* texts = nullptr;
    int textCount = 0;
};

// Rows to code, in the caller's memory.
struct PngRowSpan {
    const unsigned char* first;
    qsizetype stride;
    png_uint_32 width;
    png_uint_32 count;
    int colourType;
    bool bgr;    // blue first in memory
    bool filler; // a fourth byte that is not alpha, dropped
};

// Whether libpng takes the profile of `chunks` for pixels of the colour type. It refuses some that other
// readers take (damaged tag tables, known faulty sRGB profiles).
bool pngTakesProfile(PngWriteStructs writer, int colourType, const PngChunkSet& chunks);

// A whole file of the rows, with the chunks when given, appended to `out`. `fault`, when given, fails the coding
// with that message.
bool codePngFile(PngWriteStructs writer, QByteArray* out, const PngRowSpan& rows, PngCoding coding,
                 const PngChunkSet* chunks, const char* fault);

// A file written a row at a time: the header of `width` x `height` 8-bit RGB taken from Format_RGB32 words,
// each row, the end.
bool beginPngRows(PngWriteStructs writer, std::FILE* file, int width, int height, PngCoding coding,
                  const char* fault);
bool writePngRow(PngWriteStructs writer, const unsigned char* row);
bool endPngRows(PngWriteStructs writer);

} // namespace kv::images
