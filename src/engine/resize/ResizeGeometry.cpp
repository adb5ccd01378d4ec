// SPDX-License-Identifier: MIT
#include "engine/resize/ResizeGeometry.h"

#include "platform/images/DecodeLimits.h"

#include "engine/Errors.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace kv {
namespace {

bool usableScale(double scale) {
    return std::isfinite(scale) && scale > 0.0 && scale <= maxSizeScale;
}

[[noreturn]] void invalidSize() {
    throw ResizeError(ResizeError::Case::InvalidSize);
}

// A side derived from the source's own size, computed in double precision and checked while still a double
// so that no conversion overflows. It may be as large as the source (the decode limits bound that), not only
// as large as a typed-in side.
std::int64_t checkedSide(double side) {
    if (!std::isfinite(side) || side > double(images::maxSide))
        invalidSize();
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(side));
}

QSize checkedArea(std::int64_t width, std::int64_t height) {
    if (!images::withinDecodeLimits(width, height))
        invalidSize();
    return QSize(int(width), int(height));
}

void checkGivenSide(std::int64_t side) {
    if (side < 1 || side > maxOutputSide)
        invalidSize();
}

// Whether a side of `proportional` pixels, as the source's proportions give it, cut to `canvas` whole pixels,
// is stretched too little to show: under a pixel, and at most 1% of the side (an image set's 66 of 66.67 is
// right at 1%).
bool coversAsCut(double proportional, int canvas) {
    constexpr double underAPixel = 1.0 - 1e-9;
    const double stretch = std::abs(proportional - canvas);
    return stretch < underAPixel && stretch <= proportional * 0.01 + 1e-9;
}

} // namespace

double largestScale(const QList<ImageSize>& sizes) {
    double largest = 0.0;
    for (const ImageSize& size : sizes) {
        if (size.scale && usableScale(*size.scale))
            largest = std::max(largest, *size.scale);
    }
    return largest > 0.0 ? largest : 3.0;
}

QSize targetSize(const ImageSize& size, double sw, double sh, double largest) {
    const bool sourceHasSides = sw >= 1.0 && sh >= 1.0;
    if (size.width && size.height) {
        checkGivenSide(*size.width);
        checkGivenSide(*size.height);
        return QSize(int(*size.width), int(*size.height));
    }
    if (size.width && sourceHasSides) {
        checkGivenSide(*size.width);
        const std::int64_t height = checkedSide(std::round(sh * double(*size.width) / sw));
        return checkedArea(*size.width, height);
    }
    if (size.height && sourceHasSides) {
        checkGivenSide(*size.height);
        const std::int64_t width = checkedSide(std::round(sw * double(*size.height) / sh));
        return checkedArea(width, *size.height);
    }
    if (size.scale) {
        if (!usableScale(*size.scale) || !usableScale(largest))
            invalidSize();
        const double factor = *size.scale > 1.0 ? *size.scale : 1.0;
        const std::int64_t width = checkedSide(std::trunc(sw / largest * factor));
        const std::int64_t height = checkedSide(std::trunc(sh / largest * factor));
        return checkedArea(width, height);
    }
    // No usable dimension: the source's own size.
    return checkedArea(checkedSide(sw), checkedSide(sh));
}

QRectF placementRect(double sw, double sh, int W, int H, ResizeMode mode) {
    if (!(sw > 0.0) || !(sh > 0.0) || mode == ResizeMode::Stretch)
        return QRectF(0, 0, W, H);
    if (mode == ResizeMode::Fit) {
        // A canvas whose sides were worked out from the source's proportions and cut to whole pixels (an image
        // set's 200 x 66 of a 300 x 100 drawing) is up to a pixel off them; fitted and centred, the image would
        // leave part-transparent edges. When a side computed from the other and the source's proportions is
        // within a pixel of the canvas's and within 1% of itself, the canvas has the source's proportions and
        // the image covers it. A larger stretch shows, however few pixels it is: a 200 x 100 picture in 3 x 1
        // is centred as 2 x 1, not stretched by half.
        const double aspect = sw / sh;
        if (coversAsCut(W / aspect, H) || coversAsCut(aspect * H, W))
            return QRectF(0, 0, W, H);
        if (aspect > double(W) / double(H)) {
            const double height = W / aspect;
            return QRectF(0, (H - height) * 0.5, W, height);
        }
        const double width = aspect * H;
        return QRectF((W - width) * 0.5, 0, width, H);
    }
    const double scale = double(W) / sw <= double(H) / sh ? double(H) / sh : double(W) / sw;
    return QRectF((W - sw * scale) * 0.5, (H - sh * scale) * 0.5, sw * scale, sh * scale);
}

bool isSafePathComponent(const QString& name) {
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString pathInside(const QString& folder, const QString& relative) {
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + relative);
    if (!path.startsWith(root + QLatin1Char('/')) || path.size() <= root.size() + 1)
        invalidSize();
    return path;
}

QString baseName(const QString& sourcePath) {
    const QString name = QFileInfo(sourcePath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

} // namespace kv
