// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

// The stored form of a UUID, in file lists, schemas and preference keys alike: hyphenated, upper-case
// hexadecimal ("1B4E28BA-2FA1-11D2-883F-0016D3CCA427").
QString uuidText(const QUuid& id);
// The same text in bytes, for writers of UTF-8.
QByteArray uuidBytes(const QUuid& id);
// The UUID that 36-character hyphenated text names, in either case; nothing for any other text (braces
// included). The nil UUID reads as itself.
std::optional<QUuid> uuidFromText(const QString& text);

} // namespace kv
