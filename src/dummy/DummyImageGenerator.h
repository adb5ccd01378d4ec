// SPDX-License-Identifier: MIT
#pragma once

#include "dummy/DummyFileService.h"

#include <QColor>
#include <QImage>
#include <QString>

class QPainter;

namespace kv {

// Makes placeholder images: one colour, with the size written in the middle ("800 × 600") in bold, black
// on light colours and white on dark ones. Keeps no state; any number of calls may run at once.
class DummyImageGenerator {
public:
    // Writes the image under a free name of `target`. Throws DummyFileError: invalidDimensions before
    // anything else, cannotCreateImage, or cannotSaveImage when the file cannot be encoded or written.
    DummyFileResult generateImage(const DummyImageSettings& settings, const DummyOutputTarget& target) const;

    // The image itself, for callers that show it rather than save it.
    static QImage render(int width, int height, const QColor& background);

    // The label's point size: a fifth of the shorter side, at least 24 and at most 120.
    static double labelFontSize(int width, int height);
    // The label text: width, " × ", height.
    static QString labelText(int width, int height);
    // 0.299 r + 0.587 g + 0.114 b of the colour's RGB components.
    static double luminance(const QColor& colour);
    // Black on a background whose luminance is above one half, white otherwise.
    static QColor labelColour(const QColor& background);

private:
    static void drawSizeLabel(QPainter& painter, int width, int height, const QColor& background);
};

} // namespace kv
