// SPDX-License-Identifier: MIT
#include "widgets/SymbolIcons.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cstdio>
#include <memory>

namespace kv {
namespace {

QString resourcePath(const QString& name) { return QStringLiteral(":/icons/") + name + QStringLiteral(".svg"); }

// Draws the glyph (or the placeholder when there is none) in the colour, fitted and centred in the rectangle.
void drawGlyph(QPainter& painter, QSvgRenderer* renderer, const QRectF& target, const QColor& colour) {
    const qreal side = qMin(target.width(), target.height());
    const QRectF square(target.center().x() - side / 2, target.center().y() - side / 2, side, side);
    if (renderer) {
        // The glyph's coverage becomes the alpha of a flat fill in the colour. A table draws the same few glyphs
        // in every row, so each tinted glyph is drawn once per size and kept (per thread, as its renderer is).
        const qreal ratio = painter.device()->devicePixelRatioF();
        const QSize pixels = (square.size() * ratio).toSize().expandedTo(QSize(1, 1));
        thread_local QHash<QString, QImage> drawn;
        const QString key = QStringLiteral("%1/%2/%3x%4/%5")
                                .arg(quintptr(renderer))
                                .arg(colour.rgba64().toArgb32())
                                .arg(pixels.width())
                                .arg(pixels.height())
                                .arg(ratio);
        QImage mask = drawn.value(key);
        if (mask.isNull()) {
            mask = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            {
                QPainter maskPainter(&mask);
                maskPainter.setRenderHint(QPainter::Antialiasing);
                renderer->render(&maskPainter, QRectF(QPointF(0, 0), QSizeF(pixels)));
                maskPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
                maskPainter.fillRect(mask.rect(), colour);
            }
            mask.setDevicePixelRatio(ratio);
            if (drawn.size() > 512) // sizes and colours in use are few; this only bounds a pathological caller
                drawn.clear();
            drawn.insert(key, mask);
        }
        painter.drawImage(square.topLeft(), mask);
        return;
    }
    // Placeholder: a dashed rounded square with a diagonal, in the caller's colour.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, qMax<qreal>(1.0, side / 12));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF box = square.adjusted(side * 0.14, side * 0.14, -side * 0.14, -side * 0.14);
    painter.drawRoundedRect(box, side * 0.12, side * 0.12);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
    painter.restore();
}

std::shared_ptr<QSvgRenderer> loadRenderer(const QString& name) {
    QFile file(resourcePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto renderer = std::make_shared<QSvgRenderer>(file.readAll());
    if (!renderer->isValid())
        return nullptr;
    return renderer;
}

class TintedGlyphEngine final : public QIconEngine {
public:
    TintedGlyphEngine(std::shared_ptr<QSvgRenderer> renderer, QColor colour)
        : m_renderer(std::move(renderer)), m_colour(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        drawGlyph(*painter, m_renderer.get(), rect, colourFor(mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TintedGlyphEngine(m_renderer, m_colour); }
    QString key() const override { return QStringLiteral("kv.tintedglyph"); }

private:
    QColor colourFor(QIcon::Mode mode) const {
        if (mode == QIcon::Disabled)
            return QColor::fromRgbF(m_colour.redF(), m_colour.greenF(), m_colour.blueF(), m_colour.alphaF() * 0.35f);
        return m_colour;
    }

    std::shared_ptr<QSvgRenderer> m_renderer;
    QColor m_colour;
};

std::shared_ptr<QSvgRenderer> rendererOrWarn(const QString& name) {
    // Each glyph is read from the resources once per thread (a renderer draws on the thread that uses it):
    // screens ask for the same few glyphs for every row they show, and reading one costs more than drawing it.
    thread_local QHash<QString, std::shared_ptr<QSvgRenderer>> loaded;
    if (const auto found = loaded.constFind(name); found != loaded.cend())
        return found.value();
    auto renderer = loadRenderer(name);
    if (!renderer)
        std::fprintf(stderr, "⚠️ [SymbolIcons] no glyph for symbol \"%s\"; showing a placeholder\n",
                     qPrintable(name));
    loaded.insert(name, renderer);
    return renderer;
}

} // namespace

QIcon SymbolIcons::icon(const QString& name, const QColor& colour) {
    return QIcon(new TintedGlyphEngine(rendererOrWarn(name), colour));
}

QImage SymbolIcons::image(const QString& name, const QColor& colour, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const auto renderer = rendererOrWarn(name);
    QPainter painter(&image);
    drawGlyph(painter, renderer.get(), QRectF(QPointF(0, 0), QSizeF(size)), colour);
    return image;
}

bool SymbolIcons::contains(const QString& name) { return QFile::exists(resourcePath(name)); }

QStringList SymbolIcons::names() {
    QStringList names;
    const QStringList files = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    for (const QString& file : files)
        names.append(file.chopped(4));
    return names;
}

} // namespace kv
