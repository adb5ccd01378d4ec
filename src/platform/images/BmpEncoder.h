// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>
#include <optional>

namespace kv::images {

// An uncompressed BMP of 8-bit samples: 24-bit colour, 8-bit gray through a palette of the 256 grays, or 32-bit
// colour with straight alpha (a version 4 header with channel masks, the alpha mask among them, in sRGB); rows
// stored bottom-up, each padded to four bytes, the resolution in dots per metre. Takes Format_RGB888,
// Format_Grayscale8 or Format_ARGB32; nothing for other layouts.
std::optional<QByteArray> encodeBmp(const QImage& image);

// The same file written a row at a time, top row first, into a regular file open for writing at `fd` (the
// rows go to their places from the bottom up), for pictures too large to hold whole. Rows are RGB (3 bytes a
// pixel) or gray (1 byte). The caller closes the descriptor after finish().
class BmpRowWriter {
public:
    static std::unique_ptr<BmpRowWriter> start(int fd, QSize size, bool gray, QSize dotsPerMeter);
    ~BmpRowWriter();
    BmpRowWriter(const BmpRowWriter&) = delete;
    BmpRowWriter& operator=(const BmpRowWriter&) = delete;

    bool writeRow(const uchar* row); // false once anything failed
    bool finish();                   // false unless every row was written

private:
    BmpRowWriter();
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace kv::images
