// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace kv::images {

// What librsvg holds while it reads and draws `document`, apart from the pixels it draws into: its tree of the
// document (about 1.4 KB an element, measured on generated documents of a million elements, from empty groups to
// styled rectangles) and some 20 bytes for each byte of attributes and text, the bytes themselves included. The
// elements are counted, not guessed from the length: a million empty groups take as much as a million circles in
// a seventh of the bytes.
qint64 svgDocumentBytes(const QByteArray& document);

// An SVG document parsed by librsvg from memory, without a base location: whatever the drawing refers to outside
// itself (other files, network addresses) is never loaded; "data:" addresses still work. Parsed once, it is drawn
// at any number of sizes, one after another (never from two threads at once).
class SvgDocument {
public:
    // Nothing when the bytes are no SVG librsvg can read.
    static std::optional<SvgDocument> parse(const QByteArray& document);

    // The drawing's width and height (CSS pixels, one per point): its absolute width and height, else its
    // viewBox, else 0 x 0.
    QSizeF naturalSize() const;

    // The whole drawing scaled into exactly `pixels` on a transparent background, as
    // QImage::Format_ARGB32_Premultiplied: its natural box is stretched to the bitmap's (callers that keep the
    // aspect ratio ask for a bitmap of its proportions), so an opaque drawing leaves no pixel uncovered. A drawing
    // without a natural size is laid out by librsvg in a viewport of the bitmap's size. Nothing when the size is
    // over the decode limits or cairo cannot draw it, or when librsvg refuses the drawing itself (its limits,
    // say): then refusal() gives librsvg's reason.
    std::optional<QImage> render(QSize pixels);

    // librsvg's reason for refusing to draw the document (empty when it gave none); nothing while it has not.
    // No other size would change it.
    const std::optional<QString>& refusal() const { return m_refusal; }

private:
    struct HandleRelease {
        bool large = false; // the memory it frees is handed back to the system at once
        void operator()(void* handle) const;
    };
    SvgDocument(void* handle, bool large);

    std::unique_ptr<void, HandleRelease> m_handle; // librsvg's RsvgHandle
    std::optional<QString> m_refusal;
};

} // namespace kv::images
