// SPDX-License-Identifier: MIT
#include "engine/conversion/SvgSource.h"

#include "engine/Errors.h"
#include "platform/ContentTypes.h"
#include "platform/DecodeBudget.h"
#include "platform/Localization.h"
#include "platform/images/DecodeLimits.h"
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
    // The bitmap is never larger than the box, nor than the decode limits let a render be: the budget is asked
    // for that beside the document.
    const auto boxSide = [](double side) { return std::isfinite(side) ? int(std::clamp(side, 1.0, double(images::maxSide))) : 1; };
    const qint64 renderBytes = std::min(DecodeBudget::bytesFor(QSize(boxSide(width), boxSide(height))),
                                        DecodeBudget::bytesFor(QSize(1, 1)) * images::maxPixelCount);
    QString whyNot;
    std::optional<SvgRasterizer> drawing = SvgRasterizer::open(path, renderBytes, DecodeBudget::shared(), &whyNot);
    if (!drawing)
        throw ConversionError(ConversionError::Case::CannotReadImage, whyNot);
    const QSizeF natural = drawing->naturalSize();
    if (natural.width() > 0 && natural.height() > 0) {
        const double aspect = natural.width() / natural.height();
        if (aspect > 1)
            height = width / aspect;
        else
            width = aspect * height;
    }
    // Fractions are cut off, but a very wide or tall drawing still gets one pixel across. The whole drawing is
    // drawn over the whole bitmap: at most a fraction of a pixel out of proportion, never a transparent band.
    const auto pixels = [](double side) { return std::isfinite(side) ? int(std::clamp(side, 1.0, 1.0e6)) : 0; };
    const QSize size(pixels(width), pixels(height));
    if (size.isEmpty())
        throw ConversionError(ConversionError::Case::CannotRenderSvg);
    std::optional<QImage> image = drawing->render(size);
    if (!image)
        throw ConversionError(ConversionError::Case::CannotRenderSvg, drawing->refusal().value_or(QString()));
    return *std::move(image);
}

} // namespace kv
