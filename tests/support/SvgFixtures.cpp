// SPDX-License-Identifier: MIT
#include "support/SvgFixtures.h"

#include <QString>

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

int seeThroughPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) < 255;
    }
    return count;
}

} // namespace kv::test
