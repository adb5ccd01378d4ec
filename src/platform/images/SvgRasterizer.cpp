// SPDX-License-Identifier: MIT
#include "platform/images/SvgRasterizer.h"

#include "platform/Log.h"
#include "platform/UserFiles.h"

namespace kv {

SvgRasterizer::SvgRasterizer(QString path, DecodeBudget::Ticket memory, images::SvgDocument document)
    : m_path(std::move(path)), m_memory(std::move(memory)), m_document(std::move(document)) {}

std::optional<SvgRasterizer> SvgRasterizer::open(const QString& path, qint64 renderBytes, DecodeBudget& budget) {
    // One read of the whole file keeps librsvg away from the file system.
    std::optional<QByteArray> bytes = userfiles::tryRead(path);
    if (!bytes)
        return std::nullopt;
    DecodeBudget::Ticket memory = budget.admit(images::svgDocumentBytes(*bytes) + std::max<qint64>(renderBytes, 0));
    std::optional<images::SvgDocument> document = images::SvgDocument::parse(*bytes);
    if (!document)
        return std::nullopt;
    return SvgRasterizer(path, std::move(memory), std::move(*document));
}

std::optional<QSizeF> SvgRasterizer::naturalSizeOf(const QString& path, DecodeBudget& budget) {
    const std::optional<SvgRasterizer> drawing = open(path, 0, budget);
    if (!drawing)
        return std::nullopt;
    return drawing->naturalSize();
}

std::optional<QImage> SvgRasterizer::render(QSize pixels) {
    // A refusal can take librsvg seconds: it is not asked again for the job's other sizes.
    if (m_document.refusal())
        return std::nullopt;
    std::optional<QImage> image = m_document.render(pixels);
    if (m_document.refusal())
        log::line(QStringLiteral("librsvg refused to draw %1: %2").arg(m_path, *m_document.refusal()));
    return image;
}

} // namespace kv
