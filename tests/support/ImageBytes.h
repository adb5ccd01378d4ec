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

// Hostile JPEGs made from a real one (`jpeg`, as any encoder writes it):
// `count` small ICC chunks of a profile that never completes, right after the start marker, before the frame
// header;
QByteArray jpegWithManySegments(const QByteArray& jpeg, int count);
// a progressive JPEG (`progressiveJpeg`) whose last scan is repeated `count` more times.
QByteArray jpegWithRepeatedScan(const QByteArray& progressiveJpeg, int count);

} // namespace kv::test
