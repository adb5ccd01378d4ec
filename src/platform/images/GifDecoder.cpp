// SPDX-License-Identifier: MIT
#include "platform/images/GifDecoder.h"

#include "platform/images/DecodeLimits.h"
#include "platform/images/GifBlocks.h"

#include <algorithm>
#include <array>

namespace kv::images {
namespace {

// The screen, or where it declares no size, what the first block covers.
QSize canvasSize(QSize screen, const QRect &firstBlock) {
    if (!screen.isEmpty())
        return screen;
    return QSize(firstBlock.x() + firstBlock.width(), firstBlock.y() + firstBlock.height());
}

// The colours of a block's indices: its own table or the global one; indices past the table show black.
std::array<QRgb, 256> coloursOf(const gif::Bytes &bytes, const gif::ColourTable &local,
                                const gif::ColourTable &global) {
    std::array<QRgb, 256> colours;
    colours.fill(qRgb(0, 0, 0));
    const gif::ColourTable &table = local.entries > 0 ? local : global;
    const uchar *entry = bytes.data() + table.at;
    for (int i = 0; i < table.entries; ++i, entry += 3)
        colours[size_t(i)] = qRgb(entry[0], entry[1], entry[2]);
    return colours;
}

// The rows of a block in the order its data gives them: top to bottom, or interlaced in four passes.
class RowOrder {
public:
    RowOrder(int height, bool interlaced) : m_height(height), m_interlaced(interlaced) {}
    int row() const { return m_row; }
    void advance() {
        static constexpr int starts[] = {0, 4, 2, 1};
        static constexpr int steps[] = {8, 8, 4, 2};
        if (!m_interlaced) {
            ++m_row;
            return;
        }
        m_row += steps[m_pass];
        while (m_row >= m_height && m_pass < 3)
            m_row = starts[++m_pass];
    }

private:
    int m_height;
    bool m_interlaced;
    int m_pass = 0;
    int m_row = 0;
};

// Draws one block's data onto the canvas: transparent indices leave what is there.
gif::Codes drawBlock(gif::Bytes &bytes, const gif::ImageBlock &block, const std::array<QRgb, 256> &colours,
                     QImage &canvas) {
    const QRect &area = block.area;
    RowOrder rows(area.height(), block.interlaced);
    int x = 0;
    QRgb *line = nullptr;
    const auto lineAt = [&](int row) {
        const int y = area.y() + row;
        return row < area.height() && y < canvas.height() ? reinterpret_cast<QRgb *>(canvas.scanLine(y)) : nullptr;
    };
    line = lineAt(rows.row());
    const int width = area.width();
    const int canvasWidth = canvas.width();
    return gif::decodeCodes(bytes, qint64(width) * area.height(), [&](uchar index) {
        const int cx = area.x() + x;
        if (line && cx < canvasWidth && index != block.transparentIndex)
            line[cx] = colours[index];
        if (++x == width) {
            x = 0;
            rows.advance();
            line = lineAt(rows.row());
        }
    });
}

bool everyPixelOpaque(const QImage &image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

std::optional<GifFacts> probeGif(const QByteArray &fileBytes) {
    gif::Bytes bytes(fileBytes);
    const gif::Screen screen = gif::readScreen(bytes);
    if (bytes.ranOut())
        return std::nullopt;
    GifFacts facts;
    gif::ImageBlock block;
    int blocks = 0;
    int delays = 0;
    bool lastDelayed = false;
    bool inFirstImage = true;
    bool covered = false; // a block of the first image covers the whole screen
    while (gif::nextImageBlock(bytes, block) == gif::Next::Image) {
        if (blocks++ == 0)
            facts.size = canvasSize(screen.size, block.area);
        if (inFirstImage) {
            facts.hasAlpha = facts.hasAlpha || block.transparentIndex >= 0;
            covered = covered || block.area.contains(QRect(QPoint(0, 0), facts.size));
            inFirstImage = block.delay == 0;
        }
        lastDelayed = block.delay > 0;
        delays += lastDelayed ? 1 : 0;
        bytes.byte(); // the minimum code size
        bytes.skipSubBlocks();
    }
    if (blocks == 0)
        return std::nullopt;
    facts.hasAlpha = facts.hasAlpha || !covered;
    facts.frameCount = delays + (lastDelayed ? 0 : 1);
    return facts;
}

std::optional<QImage> decodeGif(const QByteArray &fileBytes) {
    gif::Bytes bytes(fileBytes);
    const gif::Screen screen = gif::readScreen(bytes);
    gif::ImageBlock block;
    if (bytes.ranOut() || gif::nextImageBlock(bytes, block) != gif::Next::Image)
        return std::nullopt;
    const QSize size = canvasSize(screen.size, block.area);
    if (!withinDecodeLimits(size))
        return std::nullopt;
    QImage canvas(size, QImage::Format_ARGB32);
    if (canvas.isNull())
        return std::nullopt;
    canvas.fill(Qt::transparent);
    while (true) {
        const QRect shown = block.area.intersected(canvas.rect());
        // Kept only when the block asks for the screen to be restored after it.
        const QImage before = block.disposal == 3 && !shown.isEmpty() ? canvas.copy(shown) : QImage();
        if (drawBlock(bytes, block, coloursOf(bytes, block.localColours, screen.colours), canvas) != gif::Codes::Whole)
            return std::nullopt;
        if (block.delay > 0)
            break; // shown for a while: what follows belongs to later images
        gif::ImageBlock next;
        if (gif::nextImageBlock(bytes, next) != gif::Next::Image)
            break; // the trailer, or a file without one
        // What this block leaves for the next, drawn at once after it.
        if (block.disposal == 2) {
            for (int y = shown.top(); y <= shown.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb *>(canvas.scanLine(y)) + shown.x(), shown.width(), QRgb(0));
        } else if (block.disposal == 3) {
            for (int y = 0; y < before.height(); ++y)
                std::copy_n(reinterpret_cast<const QRgb *>(before.constScanLine(y)), before.width(),
                            reinterpret_cast<QRgb *>(canvas.scanLine(shown.y() + y)) + shown.x());
        }
        block = next;
    }
    if (everyPixelOpaque(canvas))
        canvas.reinterpretAsFormat(QImage::Format_RGB32);
    return canvas;
}

} // namespace kv::images
