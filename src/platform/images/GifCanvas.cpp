// SPDX-License-Identifier: MIT
#include "platform/images/GifCanvas.h"

#include <algorithm>
#include <array>
#include <bit>

namespace kv::images::gif {
namespace {

constexpr int stretchBits = 6; // a stretch is 64 pixels of a row
constexpr int stretch = 1 << stretchBits;
// Each quint64 of m_drawn holds one bit per stretch, so one word covers 64 stretches, or 4096
// pixels of a row.
constexpr int stretchesPerWord = 64;

// The colours of a block's indices: its own table or the global one; indices past the table show black.
std::array<QRgb, 256> coloursOf(const Bytes &bytes, const ColourTable &local, const ColourTable &global) {
    std::array<QRgb, 256> colours;
    colours.fill(qRgb(0, 0, 0));
    // A local table with no entries means the block has none of its own, so the global one
    // applies.
    const ColourTable &table = local.entries > 0 ? local : global;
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
        // Interlaced passes take rows 0, 8, 16...; then 4, 12...; then 2, 6...; then 1, 3, 5....
        // For height 5 the order is 0, 4, 2, 1, 3.
        static constexpr int starts[] = {0, 4, 2, 1};
        static constexpr int steps[] = {8, 8, 4, 2};
        if (!m_interlaced) {
            ++m_row;
            return;
        }
        m_row += steps[m_pass];
        // A pass whose start lies past the last row is skipped. After the last pass the row stays
        // at or past the height, which lineAt treats as no row.
        while (m_row >= m_height && m_pass < 3)
            m_row = starts[++m_pass];
    }

private:
    int m_height;
    bool m_interlaced;
    int m_pass = 0;
    int m_row = 0;
};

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

Canvas::Canvas(QSize size) : m_image(size, QImage::Format_ARGB32) {
    if (m_image.isNull())
        return;
    m_image.fill(Qt::transparent);
    // Rounded up: a width of 5000 needs (5000 + 4095) / 4096 = 2 words per row.
    m_wordsPerRow = (size.width() + stretch * stretchesPerWord - 1) / (stretch * stretchesPerWord);
    m_drawn.assign(size_t(m_wordsPerRow) * size_t(size.height()), 0);
}

Codes Canvas::draw(Bytes &bytes, const ImageBlock &block, const ColourTable &global) {
    const QRect &area = block.area;
    // Counted over the whole block, not just its part on the canvas, so the codes are followed to
    // the block's end.
    const qint64 pixels = qint64(area.width()) * area.height();
    const QRect shown = area.intersected(m_image.rect());
    if (shown.isEmpty())
        return decodeCodes(bytes, pixels, NoPixels{});
    const std::array<QRgb, 256> colours = coloursOf(bytes, block.localColours, global);
    RowOrder rows(area.height(), block.interlaced);
    const auto lineAt = [&](int row) -> QRgb * {
        const int y = area.y() + row;
        if (row >= area.height() || y >= m_image.height())
            return nullptr;
        // The row's shown columns are marked when the row is reached, even if all its pixels turn
        // out transparent.
        noteDrawn(y, shown.left(), shown.right() + 1);
        return reinterpret_cast<QRgb *>(m_image.scanLine(y));
    };
    QRgb *line = lineAt(rows.row());
    int x = 0;
    const int width = area.width();
    const int canvasWidth = m_image.width();
    return decodeCodes(bytes, pixels, [&](uchar index) {
        const int cx = area.x() + x;
        // Pixels past the right edge or below the bottom (null line), and those of the transparent
        // index, leave the canvas as it was.
        if (line && cx < canvasWidth && index != block.transparentIndex)
            line[cx] = colours[index];
        if (++x == width) {
            x = 0;
            rows.advance();
            line = lineAt(rows.row());
        }
    });
}

void Canvas::noteDrawn(int y, int left, int right) {
    // An empty band (top not below bottom, as at first) starts afresh at y instead of widening
    // from row 0.
    m_drawnTop = m_drawnTop < m_drawnBottom ? std::min(m_drawnTop, y) : y;
    m_drawnBottom = std::max(m_drawnBottom, y + 1);
    quint64 *words = m_drawn.data() + size_t(y) * size_t(m_wordsPerRow);
    const int first = left >> stretchBits;
    // right is exclusive: left 70 and right 200 mark stretches 1 to 3.
    const int last = (right - 1) >> stretchBits;
    for (int s = first; s <= last; ++s)
        words[s / stretchesPerWord] |= quint64(1) << (s % stretchesPerWord);
}

void Canvas::clear(const QRect &area) {
    // Only rows that were ever marked, and only columns on the canvas, need visiting.
    const QRect cleared = area.intersected(QRect(0, m_drawnTop, m_image.width(), m_drawnBottom - m_drawnTop));
    if (cleared.isEmpty())
        return;
    const int left = cleared.left();
    const int right = cleared.right() + 1;
    const int first = left >> stretchBits;
    const int last = (right - 1) >> stretchBits;
    for (int y = cleared.top(); y <= cleared.bottom(); ++y) {
        quint64 *words = m_drawn.data() + size_t(y) * size_t(m_wordsPerRow);
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        for (int w = first / stretchesPerWord; w <= last / stretchesPerWord; ++w) {
            const int base = w * stretchesPerWord;
            quint64 drawn = words[w];
            // Only the stretches from `first` to `last` in this word.
            if (first > base)
                drawn &= ~quint64(0) << (first - base);
            // For stretches 1 to 3 in word 0, the left shift by 1 drops bit 0 and the right shift
            // by 60 drops bits 4 and up.
            if (last < base + stretchesPerWord - 1)
                drawn &= ~quint64(0) >> (base + stretchesPerWord - 1 - last);
            while (drawn) {
                // Each set bit is taken lowest first and removed from the copy, so the loop runs
                // once per marked stretch.
                const int s = base + std::countr_zero(drawn);
                drawn &= drawn - 1;
                const int from = std::max(s * stretch, left);
                const int to = std::min((s + 1) * stretch, right);
                std::fill(line + from, line + to, QRgb(0));
                // The bit is dropped only when the whole stretch, cut at the right edge, was
                // cleared; with width 100, stretch 1 spans 64 to 100. A stretch cleared only in
                // part keeps its bit.
                if (from == s * stretch && to == std::min((s + 1) * stretch, m_image.width()))
                    words[w] &= ~(quint64(1) << (s - base)); // the whole stretch is clear again
            }
        }
    }
}

QImage Canvas::take() {
    if (everyPixelOpaque(m_image))
        m_image.reinterpretAsFormat(QImage::Format_RGB32);
    // The stretch bits are released and the image is moved out, so the canvas is done once taken.
    m_drawn.clear();
    return std::move(m_image);
}

} // namespace kv::images::gif
