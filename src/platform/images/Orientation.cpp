// SPDX-License-Identifier: MIT
#include "platform/images/Orientation.h"

#include <QTransform>

namespace kv::images {
namespace {

QImage rotated(const QImage& image, int degrees) {
    // Quarter turns are exact pixel moves in Qt: no interpolation, no colour change.
    return image.transformed(QTransform().rotate(degrees));
}

} // namespace

QImage applyOrientation(const QImage& stored, int orientation) {
    switch (orientation) {
    case 2:
        return stored.mirrored(true, false);
    case 3:
        return stored.mirrored(true, true);
    case 4:
        return stored.mirrored(false, true);
    case 5: // transpose
        return rotated(stored, 90).mirrored(true, false);
    case 6:
        return rotated(stored, 90);
    case 7: // transverse
        return rotated(stored, 90).mirrored(false, true);
    case 8:
        return rotated(stored, 270);
    default:
        return stored;
    }
}

QSize uprightSize(QSize stored, int orientation) {
    return orientation >= 5 && orientation <= 8 ? stored.transposed() : stored;
}

} // namespace kv::images
