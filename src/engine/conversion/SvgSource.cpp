// SPDX-License-Identifier: MIT
#include "engine/conversion/SvgSource.h"

#include "engine/Errors.h"
#include "platform/ContentTypes.h"
#include "platform/Localization.h"
#include "platform/images/SvgRasterizer.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kv {

bool isSVGFile(const QString &path) {
    if (QFileInfo(path).suffix().toLower() == QLatin1String("svg"))
        return true;
    static const QStringList svgTypes{QStringLiteral("public.svg"), QStringLiteral("public.svg-image"),
                                      QStringLiteral("com.adobe.svg"), QStringLiteral("image/svg+xml")};
    const auto type = contentTypeOfFile(path);
    return type && svgTypes.contains(*type);
}

QImage renderSVG(const QString &path, double width, double height) {
    const auto natural = SvgRasterizer::naturalSize(path);
    if (!natural)
        throw ConversionError(ConversionError::Case::CannotReadImage, L("reason_not_a_drawing"));
    if (natural->width() > 0 && natural->height() > 0) {
        const double aspect = natural->width() / natural->height();
        if (aspect > 1)
            height = width / aspect;
        else
            width = aspect * height;
    }
    // Fractions are cut off, but a very wide or tall drawing still gets one pixel across.
    const auto pixels = [](double side) { return std::isfinite(side) ? int(std::clamp(side, 1.0, 1.0e6)) : 0; };
    const QSize size(pixels(width), pixels(height));
    if (size.isEmpty())
        throw ConversionError(ConversionError::Case::CannotRenderSvg);
    auto image = SvgRasterizer::render(path, size);
    if (!image)
        throw ConversionError(ConversionError::Case::CannotRenderSvg);
    return *std::move(image);
}

} // namespace kv
