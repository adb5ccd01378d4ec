// SPDX-License-Identifier: MIT
#include "support/SvgFixtures.h"
#include "support/ExternalTool.h"

#include <QDataStream>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include <zlib.h>

namespace kv::test {

QByteArray drawingLibrsvgRefuses() {
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")"
                     R"( width="64" height="64"><defs><g id="g0"/>)";
    // Each level refers to the one below twice, so following #g20 reaches 2^20 = 1,048,576 copies
    // of the empty g0 from under two kilobytes of markup; level 1 refers to g0, the group opened
    // with the defs.
    for (int level = 1; level <= 20; ++level)
        svg += QStringLiteral(R"(<g id="g%1"><use xlink:href="#g%2"/><use xlink:href="#g%2"/></g>)")
                   .arg(level)
                   .arg(level - 1)
                   .toUtf8();
    return svg + R"(</defs><rect width="64" height="64" fill="red"/><use xlink:href="#g20"/></svg>)";
}

QByteArray drawingLibrsvgStopsOn() {
    QFile file(QStringLiteral(KV_SOURCE_DIR "/tests/fixtures/flood-outside-filter.svg"));
    // A fixture file that is missing or cannot be opened gives an empty QByteArray rather than an
    // error; KV_SOURCE_DIR comes from the build, so the fixture is read from the source tree.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray drawingTakingAges() {
    // The last piece uses the svg delimiter because its text holds `)"` (in `url(#t)"`), which
    // would end a plain R"( string early.
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><filter id="t">)"
           R"(<feTurbulence baseFrequency="0.05" numOctaves="100000"/></filter>)"
           R"svg(<rect width="64" height="64" filter="url(#t)"/></svg>)svg";
}

QByteArray entityExpandingDrawing() {
    // The expansion multiplies: a holds 10 groups, b holds 100 a's (1,000 groups), and the body
    // holds 1,000 b's, so 10 × 100 × 1,000 = 1,000,000 empty groups once every entity is expanded.
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY a \"" + QByteArray("<g/>").repeated(10)
           + "\">\n<!ENTITY b \"" + QByteArray("&a;").repeated(100)
           + "\">\n]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
           + QByteArray("&b;").repeated(1000) + "</svg>\n";
}

namespace {

// A deflate stream made a piece at a time: gzip's (a header and a trailer, as in an .svgz file), or zlib's.
class Deflate {
public:
    enum class Wrapper { Gzip, Zlib };
    Deflate(Wrapper wrapper, int level) {
        // 16 over the window bits: a gzip header and trailer.
        const int windowBits = wrapper == Wrapper::Gzip ? 15 + 16 : 15;
        // memLevel 9 is zlib's largest; when initialisation fails m_ready stays false, pass does
        // nothing, finish returns an empty array and the destructor skips deflateEnd.
        m_ready = deflateInit2(&m_stream, level, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    // Only a stream that deflateInit2 set up is ended.
    ~Deflate() {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    // Copies are refused: two objects would hold the same zlib state and both call deflateEnd on
    // it.
    Deflate(const Deflate&) = delete;
    Deflate& operator=(const Deflate&) = delete;
    // With Z_NO_FLUSH zlib may keep input back, so m_compressed can lag behind what has been fed.
    void feed(const QByteArray& bytes) { pass(bytes, Z_NO_FLUSH); }
    // finish must be the last call: Z_FINISH drains whatever zlib holds and, for gzip, writes the
    // trailer; everything gathered so far is returned.
    QByteArray finish(const QByteArray& last) {
        pass(last, Z_FINISH);
        return m_ready ? m_compressed : QByteArray();
    }

private:
    void pass(const QByteArray& bytes, int flush) {
        if (!m_ready)
            return;
        // zlib's next_in is not const, but deflate only reads through it.
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        m_stream.avail_in = uInt(bytes.size());
        char out[64 * 1024];
        // A full buffer means deflate may still have output pending, so the loop runs again; for
        // example 150 KB of output takes three passes of 64 KiB, 64 KiB and about 22 KB, and the
        // last, partly filled pass ends it.
        do {
            m_stream.next_out = reinterpret_cast<Bytef*>(out);
            m_stream.avail_out = sizeof out;
            deflate(&m_stream, flush);
            // The bytes produced are the buffer size minus the space deflate left unused.
            m_compressed.append(out, qsizetype(sizeof out - m_stream.avail_out));
        } while (m_stream.avail_out == 0);
    }

    // Value-initialised, so zalloc, zfree and opaque are null and zlib uses its default
    // allocators.
    z_stream m_stream{};
    bool m_ready = false;
    QByteArray m_compressed;
};

} // namespace

QByteArray gzipped(const QByteArray& bytes) {
    // The whole input goes in one Z_FINISH pass at the fastest level.
    return Deflate(Deflate::Wrapper::Gzip, Z_BEST_SPEED).finish(bytes);
}

QByteArray gzippedDrawingWithSpaces(qint64 spaces) {
    Deflate gzip(Deflate::Wrapper::Gzip, Z_BEST_SPEED);
    gzip.feed(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="red"/>)");
    // One block of 1 << 20 = 1,048,576 spaces is reused, so memory stays at one block whatever the
    // count.
    const QByteArray blank(1 << 20, ' ');
    // The last block is cut to what is left: 2,500,000 spaces feed 1,048,576, then 1,048,576, then
    // 402,848.
    for (qint64 left = spaces; left > 0; left -= blank.size())
        gzip.feed(blank.left(qsizetype(std::min<qint64>(left, blank.size()))));
    // The closing tag goes in with finish, so the document ends after the spaces.
    return gzip.finish("</svg>");
}

QByteArray drawingWithAnImageTooLargeToDecode() {
    // A transparent 12000 x 12000 PNG (half a megabyte compressed, 576 MB decoded).
    constexpr quint32 side = 12000;
    // A PNG chunk: its data length, big-endian as QDataStream writes by default, then the type and
    // data, then a CRC.
    const auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << quint32(data.size());
        const QByteArray typed = QByteArray(type) + data;
        out.writeRawData(typed.constData(), int(typed.size()));
        // The CRC covers the type and data but not the length, as the PNG format requires.
        out << quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())));
        return bytes;
    };
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    // IHDR: width and height, bit depth 8, colour type 6 (RGBA), then compression, filter and
    // interlace all 0.
    out << side << side << quint8(8) << quint8(6) << quint8(0) << quint8(0) << quint8(0);
    // 1 + 12000 × 4 = 48,001 bytes per row, all zero; 12000 rows of 4-byte pixels decode to
    // 576,000,000 bytes.
    const QByteArray row(1 + qsizetype(side) * 4, '\0'); // filter byte, then transparent black
    Deflate rows(Deflate::Wrapper::Zlib, Z_BEST_COMPRESSION);
    // side − 1 rows are fed and the last one goes to finish, so IDAT holds exactly 12000 rows.
    for (quint32 y = 1; y < side; ++y)
        rows.feed(row);
    const QByteArray idat = rows.finish(row);
    // The eight-byte signature, then IHDR, IDAT and an IEND chunk with no data.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", idat)
                           + chunk("IEND", {});
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="10" height="10">)"
           R"(<rect width="10" height="10" fill="#00f"/><image width="10" height="10" xlink:href="data:image/png;base64,)"
           + png.toBase64() + R"("/></svg>)";
}

QByteArray drawingWithAFilterDrawingAnElement() {
    // The rect with id r sits inside defs, so it is drawn only through the feImage reference; the
    // red rect carries the filter.
    return R"(<svg width="200" height="200" xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)"
           R"(<defs><filter id="f"><feImage xlink:href="#r"/></filter><rect id="r" x="36" y="36" width="120")"
           R"( height="120" fill="green" opacity="0.5"/></defs>)"
           R"svg(<rect x="20" y="20" width="160" height="160" fill="red" filter="url(#f)"/></svg>)svg";
}

namespace {

// How many pixels of the image pass `counted`.
template <typename Counted> int pixelsWhere(const QImage& image, Counted counted) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        // counted returns a bool, added as 0 or 1; pixel() gives a QRgb whatever the image's
        // format.
        for (int x = 0; x < image.width(); ++x)
            count += counted(image.pixel(x, y));
    }
    return count;
}

} // namespace

int seeThroughPixels(const QImage& image) {
    // A pixel with alpha between 1 and 254 counts both here and in visiblePixels.
    return pixelsWhere(image, [](QRgb pixel) { return qAlpha(pixel) < 255; });
}

int visiblePixels(const QImage& image) {
    return pixelsWhere(image, [](QRgb pixel) { return qAlpha(pixel) > 0; });
}

QImage drawnByRsvgConvert(const QString& path, QSize pixels) {
    // The folder and the PNG in it are removed on return, after QImage has already loaded the
    // file.
    const QTemporaryDir folder;
    const QString drawn = folder.filePath(QStringLiteral("drawn.png"));
    const ToolRun converted = runTool(QStringLiteral("rsvg-convert"),
                                      {QStringLiteral("-w"), QString::number(pixels.width()), QStringLiteral("-h"),
                                       QString::number(pixels.height()), QStringLiteral("-o"), drawn, path});
    // ADD_FAILURE marks the test failed but lets it go on, so the caller receives a null image
    // rather than an abort.
    if (converted.exitCode != 0) {
        ADD_FAILURE() << "rsvg-convert is part of the test tools: " << converted.output.toStdString();
        return {};
    }
    // Every caller gets the premultiplied format whatever the PNG loads as; a PNG that does not
    // load gives a null image.
    return QImage(drawn).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int pixelsDiffering(const QImage& image, const QImage& other) {
    if (image.size() != other.size())
        return std::max(image.width() * image.height(), other.width() * other.height());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb one = image.pixel(x, y);
            const QRgb two = other.pixel(x, y);
            // The tolerance is per channel: a red of 100 against 103 counts, and 100 against 102
            // does not.
            differing += std::abs(qRed(one) - qRed(two)) > 2 || std::abs(qGreen(one) - qGreen(two)) > 2
                         || std::abs(qBlue(one) - qBlue(two)) > 2 || std::abs(qAlpha(one) - qAlpha(two)) > 2;
        }
    }
    return differing;
}

} // namespace kv::test
