// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <exception>

namespace kv {

// A schema value that cannot be read (or, rarely, written). `codingPath` names where the reader stood (array indexes as
// "[2]", member names as they are), `description` says what was wrong there.
class SchemaCodingError : public std::exception {
public:
    enum class Kind {
        TypeMismatch, // a value of another JSON type, or of no recognisable case
        KeyNotFound,  // a required member is missing
        DataCorrupted // a value of the right type that is not acceptable (not a UUID, a date, JSON at all)
    };

    SchemaCodingError(Kind kind, QStringList codingPath, QString description);

    Kind kind() const { return m_kind; }
    const QStringList& codingPath() const { return m_codingPath; }
    const QString& description() const { return m_description; }
    // The description and, when known, where it happened: the text printed in diagnostics.
    QString message() const;

    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QStringList m_codingPath;
    QString m_description;
    QByteArray m_what;
};

// Joins a coding path into its printed form ("[0].schema.fields[2].dataType").
QString codingPathText(const QStringList& codingPath);

} // namespace kv
