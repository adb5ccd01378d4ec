// SPDX-License-Identifier: MIT
#pragma once

#include "platform/DecodeBudget.h"
#include "platform/images/SvgDocument.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

namespace kv {

// Renders SVG files faithfully (librsvg). Files the SVG refers to outside itself are never loaded.
//
// A file is read and parsed once, then drawn at as many sizes as its job needs. Parsing a large drawing takes
// far more memory than its file (about 1.8 GB for a million elements in 30 MB), so a drawing is parsed only once
// the decode budget admits what librsvg will hold of it and what the caller's largest render will hold beside, in
// one admission, and holds that share while it lives: however many large drawings are dropped at once, they wait
// for each other as large photos do. Small drawings stay under the budget's small limit and never wait.
//
// Not for two threads at once: one job's renders run one after another.
class SvgRasterizer {
public:
    // Reads and parses the file; `renderBytes`: what the largest render the caller will make holds at its peak
    // (DecodeBudget::bytesFor its pixels, say). Nothing when the file cannot be read or is no SVG librsvg can read.
    static std::optional<SvgRasterizer> open(const QString& path, qint64 renderBytes,
                                             DecodeBudget& budget = DecodeBudget::shared());
    // The natural size of the drawing in a file, read under the budget like any parse; nothing as open().
    static std::optional<QSizeF> naturalSizeOf(const QString& path, DecodeBudget& budget = DecodeBudget::shared());

    // The drawing's natural size in points. A size with a side of 0 or less means the drawing declares no usable
    // size.
    QSizeF naturalSize() const { return m_document.naturalSize(); }
    // The whole drawing scaled into exactly `pixels` (callers keep the aspect ratio where they want it), on a
    // transparent background, as QImage::Format_ARGB32_Premultiplied; nothing when it cannot be rendered at that
    // size. Once librsvg has refused the drawing, every further render fails at once, and refusal() says why.
    std::optional<QImage> render(QSize pixels);
    const std::optional<QString>& refusal() const { return m_document.refusal(); }

private:
    SvgRasterizer(QString path, DecodeBudget::Ticket memory, images::SvgDocument document);

    QString m_path;
    DecodeBudget::Ticket m_memory; // declared before the document: given back only once the document is gone
    images::SvgDocument m_document;
};

} // namespace kv
