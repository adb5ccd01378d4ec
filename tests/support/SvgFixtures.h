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

// A 64 x 64 drawing whose filter (turbulence of a hundred thousand octaves) takes librsvg some twenty seconds at
// its own size and as many times longer as a bitmap has more pixels: drawn at 512 x 512 or more, it is still being
// drawn whenever a test ends its process.
QByteArray drawingTakingAges();

// A drawing of a kilobyte whose two entities expand to a million empty groups as it is parsed (over a gigabyte
// of librsvg's memory).
QByteArray entityExpandingDrawing();

// A small red 10 x 10 drawing followed by `spaces` spaces, the whole gzip-compressed (a few bytes in a thousand).
QByteArray gzippedDrawingWithSpaces(qint64 spaces);
// The bytes gzip-compressed, as in an .svgz file.
QByteArray gzipped(const QByteArray& bytes);

// A blue 10 x 10 drawing under an embedded PNG of 12000 x 12000 pixels: decoding the PNG takes 576 MB, which a
// drawing's process held to a small share fails to get. librsvg then draws the drawing without it.
QByteArray drawingWithAnImageTooLargeToDecode();

// A 200 x 200 drawing whose filter draws another of its elements (feImage), a half-transparent green square.
// librsvg draws that element into an image of 200 x s x s pixels a side when it draws the drawing s times its size:
// 110 MB at 1024 x 1024, 1.76 GB at 2048 x 2048. At its own size it takes a few kilobytes.
QByteArray drawingWithAFilterDrawingAnElement();

// How many pixels of the image are below full opacity.
int seeThroughPixels(const QImage& image);
// How many pixels of the image are not wholly transparent.
int visiblePixels(const QImage& image);

// The drawing in the file as librsvg's own converter (rsvg-convert, a test tool) draws it at `pixels`, as
// Format_ARGB32_Premultiplied; a null image, and a test failure saying why, when it does not.
QImage drawnByRsvgConvert(const QString& path, QSize pixels);
// How many pixels of two images of the same size differ by more than 2 in a channel (all of them when the sizes
// differ).
int pixelsDiffering(const QImage& image, const QImage& other);

} // namespace kv::test
