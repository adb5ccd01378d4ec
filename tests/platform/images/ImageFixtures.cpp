// SPDX-License-Identifier: MIT
#include "ImageFixtures.h"
#include "support/Patience.h"

#include <QColorSpace>
#include <QPainter>
#include <QProcess>

#include <cmath>
#include <cstdlib>

namespace kv::test {

// Red rises from 0 to 255 across the width and green down the height, with blue their average; a
// single column or row takes 128, and with width 5 the pixel at x = 2 gets red 255 * 2 / 4 = 127.
QImage makePicture(int width, int height, Fill fill) {
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int r = width > 1 ? 255 * x / (width - 1) : 128;
            const int g = height > 1 ? 255 * y / (height - 1) : 128;
            const int b = (r + g) / 2;
            int a = 255;
            // Left half opaque, top right fully transparent, bottom right half transparent at 128.
            if (fill == Fill::Alpha)
                a = x < width / 2 ? 255 : (y < height / 2 ? 0 : 128);
            if (fill == Fill::Gray) {
                // Gray mixes only red and green, weighted 3 to 5, before the whole picture is
                // turned to 8-bit gray.
                const int v = (r * 3 + g * 5) / 8;
                image.setPixelColor(x, y, QColor(v, v, v));
            } else {
                image.setPixelColor(x, y, QColor(r, g, b, a));
            }
        }
    }
    if (fill == Fill::Gray)
        return image.convertToFormat(QImage::Format_Grayscale8);
    // Alpha is 255 everywhere for this fill, so dropping the channel loses nothing.
    if (fill == Fill::Opaque)
        return image.convertToFormat(QImage::Format_RGB32);
    return image;
}

namespace {

QImage comparable(const QImage& image) {
    QImage copy = image;
    copy.setColorSpace(QColorSpace()); // compare stored values, not colour-managed ones
    // RGBA8888 puts each pixel in four bytes with alpha last, which the byte offsets in
    // visitDifferences rely on.
    return copy.convertToFormat(QImage::Format_RGBA8888);
}

// Calls `visit` with the absolute difference of every channel of every pixel that is visible in either image.
template <typename Visit>
bool visitDifferences(const QImage& a, const QImage& b, Visit visit) {
    if (a.size() != b.size())
        return false;
    const QImage x = comparable(a);
    const QImage y = comparable(b);
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        // The stride is four bytes per pixel, so `i + 3` is always the alpha byte.
        for (int i = 0; i < x.width() * 4; i += 4) {
            // Colour under a fully transparent pixel is free for any coder to change.
            if (p[i + 3] == 0 && q[i + 3] == 0)
                continue;
            for (int c = 0; c < 4; ++c)
                visit(std::abs(int(p[i + c]) - int(q[i + c])));
        }
    }
    return true;
}

} // namespace

int maxChannelDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    if (!visitDifferences(a, b, [&](int d) { worst = std::max(worst, d); }))
        return 256;
    return worst;
}

double meanChannelDifference(const QImage& a, const QImage& b) {
    double total = 0;
    qint64 count = 0;
    if (!visitDifferences(a, b, [&](int d) { total += d, ++count; }))
        return 256;
    // The count is zero when the images are empty or every pixel is transparent in both, and then
    // the mean is 0.
    return count ? total / double(count) : 0;
}

QByteArray tinyGif() {
    return QByteArray("GIF89a\x02\x00\x02\x00\x80\x00\x00"   // screen 2 x 2, global table of 2 colours
                      "\x00\x00\x00\xFF\x00\x00"                // black (transparent below), red
                      "\x21\xF9\x04\x01\x00\x00\x00\x00"        // colour 0 is transparent
                      "\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00" // one 2 x 2 image
                      "\x02\x04\x04\xC3\x10\x05\x00\x3B",         // LZW: clear before each of 0 1 1 0
                      45);
}

ImageRead readImage(const QByteArray& bytes) {
    ImageRead read;
    // An open failure leaves its reason from fromData; a decode failure keeps the source, so tests
    // can still read its properties, and takes the decoder's reason instead.
    read.source = ImageSource::fromData(bytes, &read.whyNot);
    if (read.source) {
        read.image = read.source->decodeFirstImage();
        if (!read.image)
            read.whyNot = read.source->whyNotDecoded();
    }
    return read;
}

QByteArray testIccProfile() {
    const QColorSpace space(QColorSpace::Primaries::SRgb, 2.2f);
    return space.iccProfile();
}

int runProgram(const QString& program, const QStringList& arguments, QByteArray* output) {
    QProcess process;
    // Merged channels put the program's error output into `output` too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(kv::test::patienceMs) || !process.waitForFinished(kv::test::patienceMs))
        return -1;
    if (output)
        *output = process.readAll();
    // A crash also gives -1, as does failing to start or finish within the patience limit.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace kv::test
