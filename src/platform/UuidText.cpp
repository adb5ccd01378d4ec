// SPDX-License-Identifier: MIT
#include "platform/UuidText.h"

#include <QRegularExpression>

namespace kv {

QByteArray uuidBytes(const QUuid& id) { return id.toByteArray(QUuid::WithoutBraces).toUpper(); }
QString uuidText(const QUuid& id) { return QString::fromLatin1(uuidBytes(id)); }

std::optional<QUuid> uuidFromText(const QString& text) {
    // Anchored at both ends of the whole text: "$" alone would also take a final line feed.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

} // namespace kv
