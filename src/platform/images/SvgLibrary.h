// SPDX-License-Identifier: MIT
#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace kv::images {

// The functions of librsvg and cairo that reading SVG files uses.
#define KV_SVG_FUNCTIONS(F)                                                                                            \
    F(rsvg_handle_new_from_data)                                                                                       \
    F(rsvg_handle_set_dpi)                                                                                             \
    F(rsvg_handle_get_intrinsic_size_in_pixels)                                                                        \
    F(rsvg_handle_get_intrinsic_dimensions)                                                                            \
    F(rsvg_handle_render_document)                                                                                     \
    F(cairo_image_surface_create_for_data)                                                                             \
    F(cairo_create)                                                                                                    \
    F(cairo_scale)                                                                                                     \
    F(cairo_status)                                                                                                    \
    F(cairo_destroy)                                                                                                   \
    F(cairo_surface_flush)                                                                                             \
    F(cairo_surface_destroy)                                                                                           \
    F(g_object_unref)                                                                                                  \
    F(g_error_free)

// librsvg and cairo, opened with the first SVG a run reads: most runs read none, and the two pull in the font,
// text and graphics libraries that would otherwise cost every run's start.
struct SvgLibrary {
#define KV_SVG_FUNCTION(name) decltype(&::name) name = nullptr;
    KV_SVG_FUNCTIONS(KV_SVG_FUNCTION)
#undef KV_SVG_FUNCTION
};

// Nothing when the libraries cannot be opened.
const SvgLibrary* svgLibrary();

} // namespace kv::images
