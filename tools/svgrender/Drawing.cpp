// SPDX-License-Identifier: MIT
#include "Drawing.h"

#include <cairo.h>
#include <librsvg/rsvg.h>


namespace kv::svgrender {
namespace {

std::string takeMessage(GError* error) {
    if (!error)
        return {};
    std::string message = error->message ? error->message : "";
    g_error_free(error);
    return message;
}

// librsvg passes on cairo's failure to get memory for a layer or a filter's result, and libxml2's for its
// buffers, as errors of their own.
bool saysOutOfMemory(const std::string& reason) {
    for (const char* words : {"NoMemory", "No Memory", "out of memory", "Memory allocation failed"}) {
        if (reason.find(words) != std::string::npos)
            return true;
    }
    return false;
}

struct ContextRelease {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

} // namespace

void Drawing::Release::operator()(void* handle) const {
    g_object_unref(handle);
}

std::optional<Drawing> Drawing::parse(const std::vector<unsigned char>& document, std::string& whyNot,
                                      bool& outOfMemory) {
    if (document.empty())
        return std::nullopt;
    GError* error = nullptr;
    // From memory with no base file: librsvg then refuses every reference that would need one.
    RsvgHandle* handle = rsvg_handle_new_from_data(document.data(), gsize(document.size()), &error);
    // A document that does not parse is refused, even when librsvg kept what it read before the fault.
    if (error || !handle) {
        whyNot = takeMessage(error);
        outOfMemory = saysOutOfMemory(whyNot);
        if (handle)
            g_object_unref(handle);
        return std::nullopt;
    }
    rsvg_handle_set_dpi(handle, 96.0);
    return Drawing(handle);
}

Size Drawing::naturalSize() const {
    auto* handle = static_cast<RsvgHandle*>(m_handle.get());
    Size size;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &size.width, &size.height))
        return size;
    gboolean hasWidth = FALSE;
    gboolean hasHeight = FALSE;
    gboolean hasViewBox = FALSE;
    RsvgLength width{};
    RsvgLength height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox, &viewBox);
    if (hasViewBox)
        return {viewBox.width, viewBox.height};
    return {};
}

Size Drawing::box() const {
    if (m_box)
        return *m_box;
    const Size natural = naturalSize();
    if (natural.width > 0 && natural.height > 0)
        return *(m_box = natural);
    // A drawing of no size of its own reaches as far as it draws, from its origin. It is measured once, the same
    // for every bitmap, in a viewport of one unit: there lengths in percent find the base librsvg's own geometry
    // of an element gives them.
    auto* handle = static_cast<RsvgHandle*>(m_handle.get());
    const RsvgRectangle unit{0, 0, 1, 1};
    RsvgRectangle ink{};
    RsvgRectangle logical{};
    GError* error = nullptr;
    if (!rsvg_handle_get_geometry_for_layer(handle, nullptr, &unit, &ink, &logical, &error)) {
        takeMessage(error);
        return {}; // measured again at the next render
    }
    return *(m_box = ink.width > 0 && ink.height > 0 ? Size{ink.x + ink.width, ink.y + ink.height} : Size{});
}

Render Drawing::render(int width, int height) const {
    Render render;
    // Cairo's image surfaces stop at 32767 pixels on a side.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return render;
    const std::shared_ptr<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                                                   cairo_surface_destroy);
    const cairo_status_t made = cairo_surface_status(surface.get());
    if (made != CAIRO_STATUS_SUCCESS) {
        render.outcome = made == CAIRO_STATUS_NO_MEMORY ? Render::Outcome::OutOfMemory : Render::Outcome::NotDrawn;
        return render;
    }
    {
        const std::unique_ptr<cairo_t, ContextRelease> cairo(cairo_create(surface.get()));
        // librsvg fits a drawing into its viewport with the aspect ratio kept, which leaves bands across a bitmap
        // of rounded sides: the drawing gets a viewport of its own box, stretched by cairo onto the whole bitmap,
        // as librsvg's own converter draws at a size it is given.
        const Size box = this->box();
        RsvgRectangle viewport{0, 0, double(width), double(height)};
        if (box.width > 0 && box.height > 0) {
            cairo_scale(cairo.get(), width / box.width, height / box.height);
            viewport.width = box.width;
            viewport.height = box.height;
        }
        // A size cairo cannot take (a scale out of its range) fails that size alone, before librsvg is asked.
        cairo_status_t status = cairo_status(cairo.get());
        if (status == CAIRO_STATUS_SUCCESS) {
            GError* error = nullptr;
            const bool drawn = rsvg_handle_render_document(static_cast<RsvgHandle*>(m_handle.get()), cairo.get(),
                                                           &viewport, &error);
            const std::string reason = takeMessage(error);
            status = cairo_status(cairo.get());
            if (status == CAIRO_STATUS_NO_MEMORY || (!drawn && saysOutOfMemory(reason))) {
                render.outcome = Render::Outcome::OutOfMemory;
                return render;
            }
            if (!drawn) {
                render.outcome = Render::Outcome::Refused;
                render.reason = reason;
                return render;
            }
        }
        if (status != CAIRO_STATUS_SUCCESS)
            return render;
    }
    cairo_surface_flush(surface.get());
    render.stride = cairo_image_surface_get_stride(surface.get());
    render.pixels = cairo_image_surface_get_data(surface.get());
    render.surface = surface;
    render.outcome = Render::Outcome::Drawn;
    return render;
}

} // namespace kv::svgrender
