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

namespace {

// Bytes fed in pieces, compressed as an .svgz file is: a gzip header, the deflated bytes and a trailer.
class GzipWriter {
public:
    GzipWriter() { m_ok = deflateInit2(&m_stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~GzipWriter() {
        if (m_ok)
            deflateEnd(&m_stream);
    }
    GzipWriter(const GzipWriter&) = delete;
    GzipWriter& operator=(const GzipWriter&) = delete;

    void feed(const QByteArray& bytes) { deflateSome(bytes, Z_NO_FLUSH); }
    QByteArray finish() {
        deflateSome({}, Z_FINISH);
        return m_ok ? m_compressed : QByteArray();
    }

private:
    void deflateSome(const QByteArray& bytes, int flush) {
        if (!m_ok)
            return;
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        m_stream.avail_in = uInt(bytes.size());
        char out[64 * 1024];
        do {
            m_stream.next_out = reinterpret_cast<Bytef*>(out);
            m_stream.avail_out = sizeof out;
            deflate(&m_stream, flush);
            m_compressed.append(out, qsizetype(sizeof out - m_stream.avail_out));
        } while (m_stream.avail_out == 0);
    }

    z_stream m_stream{};
    bool m_ok = false;
    QByteArray m_compressed;
};

} // namespace

QByteArray gzippedDrawingWithSpaces(qint64 spaces) {
    GzipWriter gzip;
    gzip.feed(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="red"/>)");
    const QByteArray blank(1 << 20, ' ');
    for (qint64 left = spaces; left > 0; left -= blank.size())
        gzip.feed(blank.left(qsizetype(std::min<qint64>(left, blank.size()))));
    gzip.feed("</svg>");
    return gzip.finish();
}

QByteArray gzipped(const QByteArray& bytes) {
    GzipWriter gzip;
    gzip.feed(bytes);
    return gzip.finish();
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
