// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kv::test {

// An EXIF block (TIFF structure): Make "TestCam", the given orientation, and a GPS IFD with latitude ref "N".
QByteArray exifBlock(int orientation);
// A JPEG of `image` with the EXIF block in an APP1 marker (and the image's colour space as its profile).
QByteArray jpegWithExif(const QImage &image, const QByteArray &exif);
QByteArray encodedAs(const QImage &image, const char *format);
// A 2:1 SVG: a red box in the middle, the corners empty.
QByteArray wideSvg();
// Left half red, right half blue, opaque.
QImage twoColourImage(int width, int height);

} // namespace kv::test
