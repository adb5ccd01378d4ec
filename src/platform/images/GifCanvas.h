// SPDX-License-Identifier: MIT
#pragma once

#include "platform/images/GifBlocks.h"

#include <QImage>

#include <vector>

namespace kv::images::gif {

// The screen a GIF's first image is drawn on, transparent to begin with. It notes which stretches of each row
// blocks have drawn on, so that clearing a block's rectangle touches only those: the work follows what was
// drawn, not how often a large rectangle is cleared.
class Canvas {
public:
    explicit Canvas(QSize size); // a null canvas when its pixels cannot be had
    bool isNull() const { return m_image.isNull(); }
    // Draws a block from its image data, which the bytes are at: its transparent index leaves what is there.
    Codes draw(Bytes &bytes, const ImageBlock &block, const ColourTable &global);
    // Clears the part of `area` on the screen back to transparency.
    void clear(const QRect &area);
    // The picture, as Format_ARGB32, or Format_RGB32 when every pixel is opaque.
    QImage take();

private:
    void noteDrawn(int y, int left, int right);

    QImage m_image;
    int m_wordsPerRow = 0;
    std::vector<quint64> m_drawn; // a bit for each stretch of a row that may hold drawn pixels
    int m_drawnTop = 0;           // the rows with any such stretch lie in [m_drawnTop, m_drawnBottom)
    int m_drawnBottom = 0;
};

} // namespace kv::images::gif
