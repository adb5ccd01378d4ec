// SPDX-License-Identifier: MIT
#pragma once

#include "platform/images/ImageSource.h"
#include "support/RareImages.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace kv::test {

enum class Fill { Opaque, Alpha, Gray };

// A smooth colour picture with a few flat blocks: lossy coders keep it close, so differences mean faults.
QImage makePicture(int width, int height, Fill fill = Fill::Opaque);

// The largest difference of any channel (0-255 scale, alpha included) between two images of the same size,
// compared as straight RGBA; 256 when the sizes differ.
int maxChannelDifference(const QImage& a, const QImage& b);
// The mean absolute difference per channel (0-255 scale).
double meanChannelDifference(const QImage& a, const QImage& b);

// A 2 x 2 GIF: red on the diagonal from top right to bottom left, transparent elsewhere (hand-assembled:
// Qt writes no GIF).
QByteArray tinyGif();

// What the reader makes of the bytes: the picture, or the reason it gives when it opens or decodes them.
struct ImageRead {
    std::optional<ImageSource> source;
    std::optional<QImage> image;
    QString whyNot;
};
ImageRead readImage(const QByteArray& bytes);

// A small ICC profile (sRGB primaries with a gamma-2.2 curve, as Qt writes it).
QByteArray testIccProfile();

// Runs a program with arguments; its exit code, or -1 when it cannot start. Output goes to `output`.
int runProgram(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);

} // namespace kv::test
