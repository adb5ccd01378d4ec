// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

namespace kv::test {

// A 64 x 64 drawing of copies of copies of an empty group, twenty levels deep, over a red square: a million
// references, which librsvg refuses to draw once it has followed half a million of them (a second or more of its
// time, each time it is asked).
QByteArray drawingLibrsvgRefuses();

// A 100 x 100 drawing on which librsvg panics as it draws it (a flood outside its filter's region, offset, then
// tiled): the process that draws it ends with SIGABRT.
QByteArray drawingLibrsvgStopsOn();

// A drawing of a kilobyte whose two entities expand to a million empty groups as it is parsed (over a gigabyte
// of librsvg's memory).
QByteArray entityExpandingDrawing();

// A small red 10 x 10 drawing followed by `spaces` spaces, the whole gzip-compressed (a few bytes in a thousand).
QByteArray gzippedDrawingWithSpaces(qint64 spaces);
// The bytes gzip-compressed, as in an .svgz file.
QByteArray gzipped(const QByteArray& bytes);

// How many pixels of the image are below full opacity.
int seeThroughPixels(const QImage& image);

} // namespace kv::test
