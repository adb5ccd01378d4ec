// SPDX-License-Identifier: MIT
#include "support/SvgFixtures.h"

#include <QFile>
#include <QString>

#include <algorithm>

#include <zlib.h>

namespace kv::test {

QByteArray drawingLibrsvgRefuses() {
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")"
                     R"( width="64" height="64"><defs><g id="g0"/>)";
    for (int level = 1; level <= 20; ++level)
        svg += QStringLiteral(R"(<g id="g%1"><use xlink:href="#g%2"/><use xlink:href="#g%2"/></g>)")
                   .arg(level)
                   .arg(level - 1)
                   .toUtf8();
    return svg + R"(</defs><rect width="64" height="64" fill="red"/><use xlink:href="#g20"/></svg>)";
}

QByteArray drawingLibrsvgStopsOn() {
    QFile file(QStringLiteral(KV_SOURCE_DIR "/tests/fixtures/flood-outside-filter.svg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray entityExpandingDrawing() {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY a \"" + QByteArray("<g/>").repeated(10)
           + "\">\n<!ENTITY b \"" + QByteArray("&a;").repeated(100)
           + "\">\n]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
           + QByteArray("&b;").repeated(1000) + "</svg>\n";
}

QByteArray gzippedDrawingWithSpaces(qint64 spaces) {
    z_stream stream{};
    // 16 over the window bits: a gzip header and trailer, as in an .svgz file.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray compressed;
    const auto feed = [&](const QByteArray& bytes, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        stream.avail_in = uInt(bytes.size());
        char out[64 * 1024];
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            compressed.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="red"/>)",
         Z_NO_FLUSH);
    const QByteArray blank(1 << 20, ' ');
    for (qint64 left = spaces; left > 0; left -= blank.size())
        feed(blank.left(qsizetype(std::min<qint64>(left, blank.size()))), Z_NO_FLUSH);
    feed("</svg>", Z_FINISH);
    deflateEnd(&stream);
    return compressed;
}

int seeThroughPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) < 255;
    }
    return count;
}

} // namespace kv::test
