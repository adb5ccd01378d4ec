// SPDX-License-Identifier: MIT
#include "schema/SchemaLibrary.h"

#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/CanonicalText.h"
#include "platform/UuidText.h"
#include "schema/SchemaJson.h"

#include <QJsonArray>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kv {

// Loading here means `schemas()` and `loadProblems()` reflect the store as soon as construction
// finishes.
SchemaLibrary::SchemaLibrary(Preferences& preferences) : m_preferences(preferences) { load(); }

QList<SavedSchema> SchemaLibrary::schemasFor(DummyDocumentFormat format) const {
    QList<SavedSchema> matching;
    std::copy_if(m_schemas.cbegin(), m_schemas.cend(), std::back_inserter(matching),
                 [format](const SavedSchema& saved) { return saved.format == format; });
    // The matches are sorted newest first; the stable sort keeps entries of equal date in list
    // order: A at 10:00, B at 11:00 and C at 10:00, added in that order, come out B, A, C.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const SavedSchema& a, const SavedSchema& b) { return a.createdDate > b.createdDate; });
    return matching;
}

// Only the first entry with the id is replaced, and the store is written only when such an entry
// exists.
void SchemaLibrary::updateSchema(const SavedSchema& schema) {
    const auto found = std::find_if(m_schemas.begin(), m_schemas.end(),
                                    [&](const SavedSchema& saved) { return idEquals(saved, schema.id); });
    if (found == m_schemas.end())
        return;
    *found = schema;
    save();
}

void SchemaLibrary::addSchema(const SavedSchema& schema) {
    // Ids are not checked, so appending an id already present keeps both entries, and
    // `updateSchema` then reaches only the first.
    m_schemas.append(schema);
    save();
}

void SchemaLibrary::deleteSchema(const QUuid& id) {
    m_schemas.removeIf([&](const SavedSchema& saved) { return idEquals(saved, id); });
    // The list is written even when no entry matched.
    save();
}

QString SchemaLibrary::selectionKey(DummyDocumentFormat format) {
    // The format's raw value is joined with an underscore, giving keys such as
    // "dummy_selected_schema_id_CSV".
    return selectedSchemaIdKey + QLatin1Char('_') + rawValue(format);
}

std::optional<QUuid> SchemaLibrary::selectedSchemaId(DummyDocumentFormat format) const {
    const std::optional<QString> text = m_preferences.stringValue(selectionKey(format));
    if (!text)
        return std::nullopt;
    const std::optional<QUuid> id = uuidFromText(*text);
    if (!id)
        return std::nullopt;
    // The stored id must name an entry of this same format; an id that exists only under another
    // format also yields nothing.
    const bool named = std::any_of(m_schemas.cbegin(), m_schemas.cend(), [&](const SavedSchema& saved) {
        return idEquals(saved, *id) && saved.format == format;
    });
    return named ? id : std::nullopt;
}

void SchemaLibrary::setSelectedSchemaId(const std::optional<QUuid>& id, DummyDocumentFormat format) {
    if (id)
        m_preferences.setString(selectionKey(format), uuidText(*id));
    else
        m_preferences.remove(selectionKey(format));
}

std::optional<SavedSchema> SchemaLibrary::defaultNamedSchema(const DocumentSchema& schema, DummyDocumentFormat format) {
    if (schema.fields.isEmpty())
        return std::nullopt;
    const QString name = L("schema_default_name");
    // The first entry matching name, format and schema is returned; `addSchema` below saves the
    // store only when a new entry is created.
    for (const SavedSchema& saved : std::as_const(m_schemas)) {
        // Field ids take part: a schema whose fields were made anew gets an entry of its own.
        if (canonicallyEqual(saved.name, name) && saved.format == format && saved.schema == schema)
            return saved;
    }
    SavedSchema created = SavedSchema::create(name, schema, format);
    addSchema(created);
    return created;
}

void SchemaLibrary::save() {
    OrderedJson array = OrderedJson::array();
    // Every entry is encoded before anything is written, so one entry with an unwritable date
    // abandons the whole save and leaves the in-memory list untouched.
    try {
        for (const SavedSchema& saved : std::as_const(m_schemas))
            array.push_back(saved.toJson());
    } catch (const SchemaCodingError& error) {
        log::line(QStringLiteral("Failed to save schema library: ") + error.message());
        return;
    }
    m_preferences.setBytes(libraryKey, compactJsonText(array));
}

void SchemaLibrary::reportLoadProblem(const QString& description) {
    m_loadProblems.append(description);
    log::line(QStringLiteral("Failed to load schema library: ") + description);
}

void SchemaLibrary::load() {
    // Both lists are cleared first, so a reload never mixes old entries or problems with new ones.
    m_schemas.clear();
    m_loadProblems.clear();
    const std::optional<QByteArray> stored = m_preferences.bytesValue(libraryKey);
    // A key that is absent gives an empty library with no problems; a key present but not holding
    // bytes is reported, and its text, when readable, is copied to the backup.
    if (!stored) {
        // Something else under the key (a settings file edited by hand, say) would be lost at the next save.
        if (m_preferences.contains(libraryKey)) {
            reportLoadProblem(QStringLiteral("The stored library is not data."));
            if (const std::optional<QString> text = m_preferences.stringValue(libraryKey))
                m_preferences.setBytes(backupKey, text->toUtf8());
        }
        return;
    }
    try {
        // Failures of the whole document (not JSON, or not an array) land in the outer catch,
        // leaving the library empty with one problem.
        const QJsonArray array = schemajson::requireArray(schemajson::parseDocument(*stored), {});
        for (qsizetype i = 0; i < array.size(); ++i) {
            // Each entry gets its own try, so a bad entry is reported under its "[i]" path and
            // later entries still load.
            try {
                m_schemas.append(SavedSchema::fromJson(array.at(i), {QStringLiteral("[%1]").arg(i)}));
            } catch (const SchemaCodingError& error) {
                reportLoadProblem(error.message());
            }
        }
    } catch (const SchemaCodingError& error) {
        reportLoadProblem(error.message());
    }
    // The backup holds the stored bytes unchanged and replaces any earlier backup each time a load
    // has a problem.
    if (!m_loadProblems.isEmpty())
        m_preferences.setBytes(backupKey, *stored);
}

} // namespace kv
