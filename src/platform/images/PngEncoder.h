// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace kv::images {

// One way of coding the rows: the row filters libpng may choose from, and zlib's strategy and level.
struct PngCoding {
    int filters;
    int strategy;
    int level;
};

// Makes codings fail inside libpng, as one that runs out of memory does: the message libpng is to fail the
// coding with, or an empty one for a coding that goes ahead. For tests.
struct PngCodingFaults {
    std::function<QByteArray(const PngCoding&)> failure;
};

// A PNG of 8-bit pixels (grey, RGB, or RGBA when the format has alpha; premultiplied pixels are written
// straight), with the image's colour space as an "iCCP" chunk, its resolution as "pHYs" and its text keys as
// text chunks. The coding is chosen per image, by the bytes it makes: run-length coding of filtered rows
// (photos), ordinary matching of unfiltered rows (drawn art, text) or of filtered ones; a small image is coded
// every way, slow settings included, a larger one is judged on a few strips. The bytes depend on the pixels
// alone. A gray image carries its colour space as the "sRGB" or "gAMA" chunk that fits it (a PNG of gray pixels
// cannot hold an RGB profile), or none. Nothing for other pixel formats (16-bit, indexed, 1-bit), which are the
// caller's to write; a coding that fails is never kept, and when every one fails, PlatformError with libpng's
// reason.
std::optional<QByteArray> encodePng8(const QImage& image, const PngCodingFaults& faults = {});
// The same coded as fast as deflate goes, for a file that another program reads next (the quantiser, the
// tracer) and nobody keeps: its size does not matter, its time does.
std::optional<QByteArray> encodePng8Fast(const QImage& image, const PngCodingFaults& faults = {});

// Codes every PNG this process writes afterwards to keep (encodePng8, PngRowWriter; not the fast working
// PNGs of encodePng8Fast) one way only, at zlib `level` (1 to 9, zlib's default strategy) with libpng's adaptive
// row filters when `filtered`, no filter otherwise, in place of the search. Only the engine bench command sets
// it, before any work, to time our writer at the same effort as a writer that codes once (e.g. 6 unfiltered, as
// libvips does by default).
void codeEveryPngOneWay(int level, bool filtered);

// A PNG written a row at a time into `file`, for pictures too large to hold whole: opaque rows of
// Format_RGB32 words as 8-bit RGB, no chunks besides the pixels, the coding chosen on the first rows (among
// those that work). The caller closes the file after finish().
class PngRowWriter {
public:
    static std::unique_ptr<PngRowWriter> start(std::FILE* file, QSize size, const PngCodingFaults& faults = {});
    ~PngRowWriter();
    PngRowWriter(const PngRowWriter&) = delete;
    PngRowWriter& operator=(const PngRowWriter&) = delete;

    bool writeRow(const QRgb* row); // false once anything failed
    bool finish();                  // false unless every row was written and the file flushed

private:
    PngRowWriter();
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace kv::images
