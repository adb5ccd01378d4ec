// SPDX-License-Identifier: MIT
#include "engine/resize/ResizeSource.h"

#include "engine/CameraRaw.h"
#include "engine/Errors.h"
#include "engine/resize/ImageResizeService.h"
#include "platform/Localization.h"
#include "platform/UserFiles.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/Orientation.h"
#include "platform/images/SvgRasterizer.h"

#include <QColorSpace>

#include <cerrno>
#include <cmath>

namespace kv {
namespace {

ResizeSource loadVector(const QString& path) {
    QString whyNot;
    const std::optional<QSizeF> natural = SvgRasterizer::naturalSizeOf(path, DecodeBudget::shared(), &whyNot);
    if (!natural)
        throw ResizeError(ResizeError::Case::CannotReadImage, whyNot);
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
    const QColorSpace srgb(QColorSpace::SRgb);
    if (space == srgb)
        return true;
    // Primaries given as points (a PNG's cHRM chunk) are told by what they make, not by their name.
    const bool srgbPrimaries = space.primaries() == QColorSpace::Primaries::SRgb
                               || space.withTransferFunction(QColorSpace::TransferFunction::SRgb) == srgb;
    if (!srgbPrimaries)
        return false;
    return space.transferFunction() == QColorSpace::TransferFunction::SRgb
           || (space.transferFunction() == QColorSpace::TransferFunction::Gamma && std::abs(space.gamma() - 2.2f) < 0.02f);
}

ResizeSource ResizeSource::open(const QString& path) {
    refuseCameraRaw<ResizeError>(path);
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
    const QSize upright = images::uprightSize(properties.pixelSize, properties.orientation);
    ResizeSource source;
    source.path = path;
    source.width = upright.width();
    source.height = upright.height();
    source.m_undecoded = std::make_shared<const ImageSource>(std::move(*image));
    return source;
}

void ResizeSource::decode(const std::function<QSize(QSizeF)>& detailNeeded, qint64 drawingBytes) {
    if (isVector) {
        // Its size was read by a parse of its own, whose share went back before this one is asked for: a job
        // never waits for memory while it holds some.
        if (drawing)
            return;
        QString whyNot;
        std::optional<SvgRasterizer> parsed = SvgRasterizer::open(path, drawingBytes, DecodeBudget::shared(), &whyNot);
        if (!parsed)
            throw ResizeError(ResizeError::Case::CannotReadImage, whyNot);
        drawing = std::make_shared<SvgRasterizer>(std::move(*parsed));
        return;
    }
    if (!m_undecoded)
        return;
    const std::shared_ptr<const ImageSource> image = std::move(m_undecoded);
    const ImageProperties& properties = image->properties();
    const QSize upright{int(width), int(height)};
    const QSize needed = detailNeeded && !upright.isEmpty() ? detailNeeded(QSizeF(upright)) : QSize();
    // Large images wait here for memory rather than fail for want of it (counted at their full size, which a
    // reduced decode never exceeds, with what the decoder holds beside).
    memory = DecodeBudget::shared().admit(image->decodingBytes());
    std::optional<QImage> decoded = image->decodeFirstImage(needed);
    if (!decoded || decoded->isNull())
        throw ResizeError(ResizeError::Case::CannotReadImage, image->whyNotDecoded());
    // Sizes are worked out from the whole picture even when fewer pixels were decoded.
    const bool reduced = decoded->width() < upright.width() && decoded->height() < upright.height();
    // Outputs are written untagged, so pixels described by another profile are brought into sRGB here.
    QColorSpace space = decoded->colorSpace();
    if (!space.isValid() && !properties.colourProfile().isEmpty())
        space = QColorSpace::fromIccProfile(properties.colourProfile());
    if (space.isValid() && !isEffectivelySRgb(space)) {
        decoded->setColorSpace(space);
        decoded->convertToColorSpace(QColorSpace::SRgb);
    }
    // Converted once here, in the layout the resampler reads, rather than once per size; in place where the
    // layouts are the same size, so a large photo is not held twice.
    decoded->convertTo(QImage::Format_RGBA8888_Premultiplied);
    pixels = std::move(*decoded);
    decoded.reset();
    if (pixels.isNull())
        throw ResizeError(ResizeError::Case::CannotReadImage, ImageSource::damagedDataReason());
    if (!reduced) {
        width = pixels.width();
        height = pixels.height();
    }
}

} // namespace kv
