// SPDX-License-Identifier: MIT
#include "schema/SchemaCodingError.h"

namespace kv {

// `m_what` is built once here from `message()`, so `what()` can hand out a pointer that stays
// valid for the error's lifetime without allocating.
SchemaCodingError::SchemaCodingError(Kind kind, QStringList codingPath, QString description)
    : m_kind(kind), m_codingPath(std::move(codingPath)), m_description(std::move(description)),
      m_what(message().toUtf8()) {}

QString SchemaCodingError::message() const {
    if (m_codingPath.isEmpty())
        return m_description;
    return QStringLiteral("%1 (at %2)").arg(m_description, codingPathText(m_codingPath));
}

// A dot goes only between components and never before an index: {"[0]", "schema", "fields", "[2]"}
// joins to "[0].schema.fields[2]".
QString codingPathText(const QStringList& codingPath) {
    QString text;
    for (const QString& component : codingPath) {
        if (!text.isEmpty() && !component.startsWith(QLatin1Char('[')))
            text += QLatin1Char('.');
        text += component;
    }
    return text;
}

} // namespace kv
