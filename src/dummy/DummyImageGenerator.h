// SPDX-License-Identifier: MIT
#pragma once

#include "dummy/DummyFileService.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

class QPainter;
class QPaintDevice;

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

    // The largest point size of the label: a fifth of the shorter side, at least 24 and at most 120.
    static double labelFontSize(int width, int height);
    // The size the label is drawn at on `device`: the largest size, made smaller until the label fits inside
    // the image with a margin of a twentieth of each side; none when even a tiny label would not fit.
    static std::optional<double> fittedLabelSize(int width, int height, const QPaintDevice* device);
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
