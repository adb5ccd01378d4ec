// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

namespace kv::test {

// A 64 x 64 drawing of copies of copies of an empty group, twenty levels deep, over a red square: a million
// references, which librsvg refuses to draw once it has followed half a million of them (a second or more of its
// time, each time it is asked).
QByteArray drawingLibrsvgRefuses();

// How many pixels of the image are below full opacity.
int seeThroughPixels(const QImage& image);

} // namespace kv::test
