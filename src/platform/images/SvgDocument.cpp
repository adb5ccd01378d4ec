// SPDX-License-Identifier: MIT
#include "platform/images/SvgDocument.h"

#include "platform/images/DecodeLimits.h"

#include "platform/images/SvgLibrary.h"

#include <memory>

namespace kv::images {
namespace {

struct ObjectDeleter {
    void operator()(RsvgHandle* handle) const { svgLibrary()->g_object_unref(handle); }
};
using Document = std::unique_ptr<RsvgHandle, ObjectDeleter>;

Document load(const QByteArray& bytes) {
    const SvgLibrary* svg = svgLibrary();
    if (bytes.isEmpty() || !svg)
        return nullptr;
    GError* error = nullptr;
    // From memory with no base file: librsvg then refuses every reference that would need one.
    RsvgHandle* handle =
        svg->rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.constData()), gsize(bytes.size()), &error);
    // A document that does not parse is refused, even when librsvg kept what it read before the fault.
    if (error) {
        svg->g_error_free(error);
        if (handle)
            svg->g_object_unref(handle);
        return nullptr;
    }
    if (!handle)
        return nullptr;
    svg->rsvg_handle_set_dpi(handle, 96.0);
    return Document(handle);
}

} // namespace

std::optional<QSizeF> svgNaturalSize(const QByteArray& document) {
    const Document handle = load(document);
    if (!handle)
        return std::nullopt;
    const SvgLibrary& svg = *svgLibrary();
    double width = 0;
    double height = 0;
    if (svg.rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height))
        return QSizeF(width, height);
    gboolean hasWidth = FALSE;
    gboolean hasHeight = FALSE;
    gboolean hasViewBox = FALSE;
    RsvgLength lengthWidth{};
    RsvgLength lengthHeight{};
    RsvgRectangle viewBox{};
    svg.rsvg_handle_get_intrinsic_dimensions(handle.get(), &hasWidth, &lengthWidth, &hasHeight, &lengthHeight,
                                         &hasViewBox, &viewBox);
    if (hasViewBox)
        return QSizeF(viewBox.width, viewBox.height);
    return QSizeF(0, 0);
}

namespace {

// Whether librsvg drew the document into `image`; `drawingRefused` when it could not render the drawing itself
// (its limits, say), as opposed to cairo running out of memory for this size.
bool drawInto(const Document& handle, QImage& image, bool& drawingRefused) {
    const SvgLibrary& svg = *svgLibrary();
    image.fill(Qt::transparent);
    // Cairo's ARGB32 is Qt's ARGB32_Premultiplied: both are premultiplied native-endian 32-bit words.
    cairo_surface_t* surface = svg.cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(),
                                                                   image.height(), int(image.bytesPerLine()));
    cairo_t* cairo = svg.cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(image.width()), double(image.height())};
    GError* error = nullptr;
    const bool rendered = svg.rsvg_handle_render_document(handle.get(), cairo, &viewport, &error);
    if (error)
        svg.g_error_free(error);
    drawingRefused = !rendered;
    const bool ok = rendered && svg.cairo_status(cairo) == CAIRO_STATUS_SUCCESS;
    svg.cairo_destroy(cairo);
    svg.cairo_surface_flush(surface);
    svg.cairo_surface_destroy(surface);
    return ok;
}

} // namespace

std::optional<QImage> renderSvg(const QByteArray& document, QSize pixels, SvgRenderBudget* budget) {
    // Cairo's image surfaces stop at 32767 pixels on a side.
    if (!withinDecodeLimits(pixels) || pixels.width() > 32767 || pixels.height() > 32767)
        return std::nullopt;
    SvgRenderBudget ownBudget;
    SvgRenderBudget& charged = budget ? *budget : ownBudget;
    if (!charged.allowsRender())
        return std::nullopt;
    const auto started = charged.renderStarts();
    const Document handle = load(document);
    QImage image = handle ? QImage(pixels, QImage::Format_ARGB32_Premultiplied) : QImage();
    bool drawingRefused = !handle;
    const bool drawn = !image.isNull() && drawInto(handle, image, drawingRefused);
    charged.renderEnded(started, drawingRefused);
    if (!drawn)
        return std::nullopt;
    return image;
}

} // namespace kv::images
