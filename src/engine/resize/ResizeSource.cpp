// SPDX-License-Identifier: MIT
#include "engine/resize/ResizeSource.h"

#include "engine/Errors.h"
#include "engine/resize/ImageResizeService.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/SvgRasterizer.h"

#include <QColorSpace>

#include <cmath>

namespace kv {
namespace {

ResizeSource loadVector(const QString& path) {
    const std::optional<QSizeF> natural = SvgRasterizer::naturalSize(path);
    if (!natural)
        throw ResizeError(ResizeError::Case::CannotReadImage);
    ResizeSource source;
    source.path = path;
    source.isVector = true;
    const bool finite = std::isfinite(natural->width()) && std::isfinite(natural->height());
    source.vectorSize = finite ? *natural : QSizeF();
    const double w = std::trunc(source.vectorSize.width());
    const double h = std::trunc(source.vectorSize.height());
    source.width = w > 0 && h > 0 ? w : 1024.0;
    source.height = w > 0 && h > 0 ? h : 1024.0;
    return source;
}

// sRGB primaries with a plain 2.2 gamma (what a PNG's gAMA chunk of 1/2.2 declares) is how most files say
// "sRGB": converting between the two curves would only move values of an image meant as sRGB.
bool isEffectivelySRgb(const QColorSpace& space) {
    if (space == QColorSpace(QColorSpace::SRgb))
        return true;
    if (space.primaries() != QColorSpace::Primaries::SRgb)
        return false;
    return space.transferFunction() == QColorSpace::TransferFunction::SRgb
           || (space.transferFunction() == QColorSpace::TransferFunction::Gamma && std::abs(space.gamma() - 2.2f) < 0.02f);
}

} // namespace

ResizeSource ResizeSource::load(const QString& path) {
    if (ImageResizeService::isSVGFile(path))
        return loadVector(path);
    std::optional<ImageSource> image = ImageSource::open(path);
    if (!image)
        throw ResizeError(ResizeError::Case::CannotReadImage);
    if (image->typeIdentifier() == types::svg) // an SVG under another name still renders sharp
        return loadVector(path);
    ResizeSource source;
    // Large images wait here for memory rather than fail for want of it.
    source.memory = DecodeBudget::shared().admit(DecodeBudget::bytesFor(image->properties().pixelSize));
    std::optional<QImage> pixels = image->decodeFirstImage();
    if (!pixels || pixels->isNull())
        throw ResizeError(ResizeError::Case::CannotReadImage);
    source.path = path;
    // Outputs are written untagged, so pixels described by another profile are brought into sRGB here.
    QColorSpace space = pixels->colorSpace();
    if (!space.isValid() && !image->properties().iccProfile.isEmpty())
        space = QColorSpace::fromIccProfile(image->properties().iccProfile);
    if (space.isValid() && !isEffectivelySRgb(space)) {
        pixels->setColorSpace(space);
        pixels->convertToColorSpace(QColorSpace::SRgb);
    }
    // Converted once here, in the layout the resampler reads, rather than once per size.
    source.pixels = pixels->convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    pixels.reset();
    if (source.pixels.isNull())
        throw ResizeError(ResizeError::Case::CannotReadImage);
    source.width = source.pixels.width();
    source.height = source.pixels.height();
    return source;
}

} // namespace kv
