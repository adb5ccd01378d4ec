// SPDX-License-Identifier: MIT
#include "platform/images/SvgDocument.h"

#include "platform/images/DecodeLimits.h"

#include "platform/images/SvgLibrary.h"

#include "platform/FreedMemory.h"

#include <cstring>

namespace kv::images {
namespace {

constexpr qint64 bytesPerElement = 1400;
constexpr qint64 bytesPerByte = 20;
// Past this, freeing a document hands its memory back to the system.
constexpr qint64 largeDocumentBytes = qint64(16) << 20;

// Start tags, comments and declarations: every "<" but those that close an element.
qint64 openings(const QByteArray& document) {
    qint64 count = 0;
    const char* at = document.constData();
    const char* const end = at + document.size();
    while ((at = static_cast<const char*>(std::memchr(at, '<', std::size_t(end - at))))) {
        ++at;
        if (at == end || *at != '/')
            ++count;
    }
    return count;
}

QString takeMessage(GError* error) {
    if (!error)
        return {};
    QString message = QString::fromUtf8(error->message);
    svgLibrary()->g_error_free(error);
    return message;
}

} // namespace

qint64 svgDocumentBytes(const QByteArray& document) {
    return openings(document) * bytesPerElement + qint64(document.size()) * bytesPerByte;
}

void SvgDocument::HandleRelease::operator()(void* handle) const {
    svgLibrary()->g_object_unref(handle);
    // librsvg's tree is millions of small blocks, which the allocator keeps in the arena of the thread that parsed
    // them: with a large drawing parsed on each pool thread in turn, every thread would go on holding a drawing's
    // worth that no budget counts (eight threads, 7 GB after drawings of a million elements).
    if (large)
        giveBackFreedMemory();
}

SvgDocument::SvgDocument(void* handle, bool large) : m_handle(handle, HandleRelease{large}) {}

std::optional<SvgDocument> SvgDocument::parse(const QByteArray& document) {
    const SvgLibrary* svg = svgLibrary();
    if (document.isEmpty() || !svg)
        return std::nullopt;
    GError* error = nullptr;
    // From memory with no base file: librsvg then refuses every reference that would need one.
    RsvgHandle* handle = svg->rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(document.constData()),
                                                        gsize(document.size()), &error);
    // A document that does not parse is refused, even when librsvg kept what it read before the fault.
    if (error) {
        svg->g_error_free(error);
        if (handle)
            svg->g_object_unref(handle);
        return std::nullopt;
    }
    if (!handle)
        return std::nullopt;
    svg->rsvg_handle_set_dpi(handle, 96.0);
    return SvgDocument(handle, svgDocumentBytes(document) > largeDocumentBytes);
}

QSizeF SvgDocument::naturalSize() const {
    const SvgLibrary& svg = *svgLibrary();
    RsvgHandle* handle = static_cast<RsvgHandle*>(m_handle.get());
    double width = 0;
    double height = 0;
    if (svg.rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height))
        return QSizeF(width, height);
    gboolean hasWidth = FALSE;
    gboolean hasHeight = FALSE;
    gboolean hasViewBox = FALSE;
    RsvgLength lengthWidth{};
    RsvgLength lengthHeight{};
    RsvgRectangle viewBox{};
    svg.rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &lengthWidth, &hasHeight, &lengthHeight, &hasViewBox,
                                             &viewBox);
    if (hasViewBox)
        return QSizeF(viewBox.width, viewBox.height);
    return QSizeF(0, 0);
}

std::optional<QImage> SvgDocument::render(QSize pixels) {
    // Cairo's image surfaces stop at 32767 pixels on a side.
    if (!withinDecodeLimits(pixels) || pixels.width() > 32767 || pixels.height() > 32767)
        return std::nullopt;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    const SvgLibrary& svg = *svgLibrary();
    // Cairo's ARGB32 is Qt's ARGB32_Premultiplied: both are premultiplied native-endian 32-bit words.
    cairo_surface_t* surface = svg.cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(),
                                                                       image.height(), int(image.bytesPerLine()));
    cairo_t* cairo = svg.cairo_create(surface);
    // librsvg fits a drawing into its viewport with the aspect ratio kept, which leaves bands across a bitmap of
    // rounded sides: the drawing gets a viewport of its own size, stretched by cairo onto the whole bitmap.
    const QSizeF natural = naturalSize();
    RsvgRectangle viewport{0, 0, double(pixels.width()), double(pixels.height())};
    if (natural.width() > 0 && natural.height() > 0) {
        svg.cairo_scale(cairo, pixels.width() / natural.width(), pixels.height() / natural.height());
        viewport.width = natural.width();
        viewport.height = natural.height();
    }
    // A size cairo cannot take (a scale out of its range) fails that size alone, before librsvg is asked.
    bool drawn = svg.cairo_status(cairo) == CAIRO_STATUS_SUCCESS;
    if (drawn) {
        GError* error = nullptr;
        const bool rendered =
            svg.rsvg_handle_render_document(static_cast<RsvgHandle*>(m_handle.get()), cairo, &viewport, &error);
        const QString reason = takeMessage(error);
        if (!rendered)
            m_refusal = reason;
        drawn = rendered && svg.cairo_status(cairo) == CAIRO_STATUS_SUCCESS;
    }
    svg.cairo_destroy(cairo);
    svg.cairo_surface_flush(surface);
    svg.cairo_surface_destroy(surface);
    if (!drawn)
        return std::nullopt;
    return image;
}

} // namespace kv::images
