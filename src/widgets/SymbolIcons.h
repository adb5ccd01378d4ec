// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

namespace kv {

// Icons by symbol name ("photo.fill", "slider.horizontal.3"): our own single-colour glyphs, tinted with the
// caller's colour when painted, sharp at any size. An unknown name gives a visible placeholder glyph and
// prints one warning line, so a typo shows up on screen and in the log instead of as an empty space.
class SymbolIcons {
public:
    static QIcon icon(const QString& name, const QColor& colour);
    // The glyph drawn into a transparent image of the given size (device pixels).
    static QImage image(const QString& name, const QColor& colour, const QSize& size);
    static bool contains(const QString& name);
    // Every symbol name that has a glyph.
    static QStringList names();
};

} // namespace kv
