// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QStringList>

namespace kv::renameui {

// The same text style in the monospaced design, for names and placeholder tokens.
inline QFont monospaced(QFont font) {
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace kv::renameui
