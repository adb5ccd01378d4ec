// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace kv::test {

// Pixels that changed enough for an eye to see it (a faint tint does not count); every pixel when the two
// images differ in size.
inline int clearlyChangedPixels(const QImage& before, const QImage& after) {
    if (before.size() != after.size())
        return before.width() * before.height();
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QColor a = before.pixelColor(x, y);
            const QColor b = after.pixelColor(x, y);
            const int delta = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                              + std::abs(a.blue() - b.blue());
            changed += delta >= 60;
        }
    }
    return changed;
}

} // namespace kv::test
