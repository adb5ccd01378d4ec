// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QString>

namespace kv::test {

// A 400 x 300 picture of four flat quadrants (red, green / blue, white, from the top left), stored in a WebP
// file whose EXIF orientation 6 asks viewers to turn it 90 degrees clockwise: upright it is 300 x 400 with
// blue, red / white, green.
QByteArray sidewaysWebP();
QImage quadrants(int width = 400, int height = 300);
// Whether `image` is the upright form of sidewaysWebP() (size and the colour of each quadrant).
bool isUprightQuadrants(const QImage& image);

// A photo-like picture (smooth gradients and noise) that no palette of 256 colours reaches quality 80 on.
QImage noisyPhoto(int width = 320, int height = 240);
// Saturated flat colours, tagged with `space`: their look depends on the profile.
QImage saturatedBlocks(const QColorSpace& space);

// The mean difference per channel (0-255) of two images after both are converted into sRGB by their own
// colour spaces (untagged counts as sRGB); 256 when the sizes differ.
double meanSrgbDifference(QImage a, QImage b);

// The file's first image upright, as the application reads it; a null image when it cannot be read.
QImage readUpright(const QString& path);

} // namespace kv::test
