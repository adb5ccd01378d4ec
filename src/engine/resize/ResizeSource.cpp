// SPDX-License-Identifier: MIT
#include "engine/resize/ResizeSource.h"

#include "engine/Errors.h"
#include "engine/resize/ImageResizeService.h"
#include "platform/Localization.h"
#include "platform/UserFiles.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/SvgRasterizer.h"

#include <QColorSpace>

#include <cerrno>
#include <cmath>

namespace kv {
namespace {

ResizeSource loadVector(const QString& path) {
    const std::optional<QSizeF> natural = SvgRasterizer::naturalSize(path);
    if (!natural)
        throw ResizeError(ResizeError::Case::CannotReadImage, L("reason_not_a_drawing"));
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

} // namespace

bool isEffectivelySRgb(const QColorSpace& space) {
    if (space == QColorSpace(QColorSpace::SRgb))
        return true;
    if (space.primaries() != QColorSpace::Primaries::SRgb)
        return false;
    return space.transferFunction() == QColorSpace::TransferFunction::SRgb
           || (space.transferFunction() == QColorSpace::TransferFunction::Gamma && std::abs(space.gamma() - 2.2f) < 0.02f);
}

ResizeSource ResizeSource::load(const QString& path, const std::function<QSize(QSizeF)>& detailNeeded) {
    if (!userfiles::isRegularFile(path))
        throw ResizeError(ResizeError::Case::CannotReadImage, userfiles::whyUnreadable(path, errno));
    if (ImageResizeService::isSVGFile(path))
        return loadVector(path);
    QString whyNot;
    std::optional<ImageSource> image = ImageSource::open(path, &whyNot);
    if (!image)
        throw ResizeError(ResizeError::Case::CannotReadImage, whyNot);
    if (image->typeIdentifier() == types::svg) // an SVG under another name still renders sharp
        return loadVector(path);
    const ImageProperties& properties = image->properties();
    const bool turned = properties.orientation >= 5 && properties.orientation <= 8;
    const QSize upright = turned ? properties.pixelSize.transposed() : properties.pixelSize;
    const QSize needed = detailNeeded && !upright.isEmpty() ? detailNeeded(QSizeF(upright)) : QSize();
    ResizeSource source;
    // Large images wait here for memory rather than fail for want of it (counted at their full size, which a
    // reduced decode never exceeds).
    source.memory = DecodeBudget::shared().admit(DecodeBudget::bytesFor(properties.pixelSize));
    std::optional<QImage> pixels = image->decodeFirstImage(needed);
    if (!pixels || pixels->isNull())
        throw ResizeError(ResizeError::Case::CannotReadImage, ImageSource::damagedDataReason());
    source.path = path;
    // Sizes are worked out from the whole picture even when fewer pixels were decoded.
    const bool reduced = pixels->width() < upright.width() && pixels->height() < upright.height();
    // Outputs are written untagged, so pixels described by another profile are brought into sRGB here.
    QColorSpace space = pixels->colorSpace();
    if (!space.isValid() && !image->properties().iccProfile.isEmpty())
        space = QColorSpace::fromIccProfile(image->properties().iccProfile);
    if (space.isValid() && !isEffectivelySRgb(space)) {
        pixels->setColorSpace(space);
        pixels->convertToColorSpace(QColorSpace::SRgb);
    }
    // Converted once here, in the layout the resampler reads, rather than once per size; in place where the
    // layouts are the same size, so a large photo is not held twice.
    pixels->convertTo(QImage::Format_RGBA8888_Premultiplied);
    source.pixels = std::move(*pixels);
    pixels.reset();
    if (source.pixels.isNull())
        throw ResizeError(ResizeError::Case::CannotReadImage, ImageSource::damagedDataReason());
    source.width = reduced ? upright.width() : source.pixels.width();
    source.height = reduced ? upright.height() : source.pixels.height();
    return source;
}

} // namespace kv
