// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace kv::test {

// An animated WebP of two lossless frames of `frameSize`, 100 ms each: red, then blue.
QByteArray animatedWebP(QSize frameSize);

// The image as PNG file bytes, as Qt writes them (its colour space as an iCCP chunk).
QByteArray pngOf(const QImage& image);

} // namespace kv::test
