// SPDX-License-Identifier: MIT
#include "PhotoFixtures.h"

#include "../jpeg/JpegFixtures.h"
#include "platform/images/ImageSource.h"
#include "platform/images/WebPCoder.h"

#include <QRandomGenerator>

#include <cmath>
#include <cstdlib>

namespace kv::test {
namespace {

// Each channel must be within 40 of the expected colour, which is wide enough for lossy coding of
// the flat quadrants.
bool near(QRgb pixel, QColor expected) {
    return std::abs(qRed(pixel) - expected.red()) < 40 && std::abs(qGreen(pixel) - expected.green()) < 40
           && std::abs(qBlue(pixel) - expected.blue()) < 40;
}

// The colour space is converted only when it is valid and not already sRGB, so an untagged image
// is treated as sRGB and its values are kept as they are.
QImage inSrgb(QImage image) {
    image = image.convertToFormat(QImage::Format_RGB32);
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

} // namespace

QImage quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            // A little texture, so that a lossy re-encode has something to save.
            const int grain = (x * 7 + y * 13) % 17;
            image.setPixel(x, y, !bottom ? (right ? qRgb(grain, 200, grain) : qRgb(220, grain, grain))
                                         : (right ? qRgb(238 + grain, 238 + grain, 238 + grain) : qRgb(grain, grain, 220)));
        }
    }
    return image;
}

QByteArray sidewaysWebP() {
    return *WebPCoder::shared().encode(quadrants(), 1.0, {}, exifWithOrientation(6));
}

// The sample points sit 40 pixels in from each corner of the 300 x 400 upright picture, well
// inside their quadrants.
bool isUprightQuadrants(const QImage& image) {
    if (image.size() != QSize(300, 400))
        return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    return near(rgb.pixel(40, 40), QColor(0, 0, 220)) && near(rgb.pixel(260, 40), QColor(220, 0, 0))
           && near(rgb.pixel(40, 360), QColor(255, 255, 255)) && near(rgb.pixel(260, 360), QColor(0, 200, 0));
}

QImage noisyPhoto(int width, int height) {
    // The fixed seed 17 gives the same noise on every run. Red is random, green ramps across the
    // width and blue ramps down the height.
    QRandomGenerator random(17);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(int(random.bounded(256)), (x * 255) / width, (y * 255) / height));
    return image;
}

QImage saturatedBlocks(const QColorSpace& space) {
    QImage image(64, 32, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 200, 0)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colours[x / 16]);
    image.setColorSpace(space);
    return image;
}

double meanSrgbDifference(QImage a, QImage b) {
    if (a.size() != b.size())
        return 256;
    a = inSrgb(a);
    b = inSrgb(b);
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    // The total adds three channel differences per pixel. If one channel is off by 30 on every
    // pixel, the mean is 10.
    return total / (3.0 * a.width() * a.height());
}

QImage readUpright(const QString& path) {
    const auto source = ImageSource::open(path);
    if (!source)
        return {};
    return source->decodeFirstImage().value_or(QImage());
}

} // namespace kv::test
