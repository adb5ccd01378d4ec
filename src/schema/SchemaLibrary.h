// SPDX-License-Identifier: MIT
#pragma once

#include "schema/DocumentSchema.h"
#include "schema/DummyDocumentFormat.h"
#include "schema/SavedSchema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace kv {

class Preferences;

// The user's saved schemas of every document format, kept in the preferences store, and the selected saved
// schema of each format. The application owns one library, made when the dummy tool first needs it, and hands
// it to that tool's model; the in-memory list is the truth from then on and every change is written through
// at once. Main thread only.
class SchemaLibrary {
public:
    // The whole list: a compact JSON array of saved schemas, dates as ISO 8601 in UTC.
    static inline const QString libraryKey = QStringLiteral("dummy_schema_library");
    // Prefix of the per-format selection keys ("dummy_selected_schema_id_CSV"): an upper-case UUID text.
    static inline const QString selectedSchemaIdKey = QStringLiteral("dummy_selected_schema_id");
    // The stored library exactly as it was found when some of it could not be read, so that a damaged entry
    // can still be recovered after the next save rewrites the library without it.
    static inline const QString backupKey = QStringLiteral("dummy_schema_library_backup");

    // Loads the stored library.
    explicit SchemaLibrary(Preferences& preferences);

    // Every saved schema, in the order they were added. Callers may add or remove entries and then `save`.
    QList<SavedSchema>& schemas() { return m_schemas; }
    const QList<SavedSchema>& schemas() const { return m_schemas; }

    // The saved schemas of one format, newest first; entries of the same date keep their list order.
    QList<SavedSchema> schemasFor(DummyDocumentFormat format) const;

    // Replaces the first entry with the same id (in place, its date as given) and saves; does nothing when
    // no entry has that id.
    void updateSchema(const SavedSchema& schema);
    // Appends a saved schema and saves.
    void addSchema(const SavedSchema& schema);
    // Removes every entry with this id and saves.
    void deleteSchema(const QUuid& id);

    // The selected saved schema of a format: the stored id when it names an entry of that format; nothing
    // when no selection is stored, the text is no UUID, or the entry is gone or of another format (a stale
    // selection is left in the store).
    std::optional<QUuid> selectedSchemaId(DummyDocumentFormat format) const;
    // Stores the selection of a format, or removes it when given nothing.
    void setSelectedSchemaId(const std::optional<QUuid>& id, DummyDocumentFormat format);
    static QString selectionKey(DummyDocumentFormat format);

    // Finds the saved schema under the localised default name that holds exactly this schema (same field
    // ids, names and kinds, in order) for this format, or creates, appends and saves one. Nothing for a
    // schema without fields.
    std::optional<SavedSchema> defaultNamedSchema(const DocumentSchema& schema, DummyDocumentFormat format);

    // Writes the whole list; when it cannot be encoded the store keeps what it had.
    void save();
    // Reads the stored list entry by entry: an entry that cannot be read is left out and reported, the rest
    // load. Whenever anything was left out, the stored bytes (or text, when the key holds no data) are first
    // copied under `backupKey`.
    void load();
    // What the last load left out, one line per problem; empty when everything loaded.
    const QStringList& loadProblems() const { return m_loadProblems; }

    static bool idEquals(const SavedSchema& schema, const QUuid& id) { return schema.id == id; }

private:
    void reportLoadProblem(const QString& description);

    Preferences& m_preferences;
    QList<SavedSchema> m_schemas;
    QStringList m_loadProblems;
};

} // namespace kv
