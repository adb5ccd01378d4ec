// SPDX-License-Identifier: MIT
// The schema half of the dummy tool's model: the working schema of CSV and JSON documents, the library's
// saved schemas of the current format, and which of them is selected.
#include "dummy/DummyFileViewModel.h"

#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "schema/SchemaCodingError.h"
#include "schema/SchemaLibrary.h"

#include <QDateTime>

namespace kv {
namespace {

const SavedSchema* findSaved(const QList<SavedSchema>& schemas, const QUuid& id) {
    for (const SavedSchema& schema : schemas)
        if (schema.id == id)
            return &schema;
    return nullptr;
}

// A saved schema that the current format may change: every action of the editor and the panel works on the
// saved schemas of the format shown, never on the other format's.
const SavedSchema* findOfFormat(const QList<SavedSchema>& schemas, const QUuid& id, DummyDocumentFormat format) {
    const SavedSchema* saved = findSaved(schemas, id);
    return saved && saved->format == format ? saved : nullptr;
}

} // namespace

void DummyFileViewModel::setDocumentSchema(const DocumentSchema& schema) {
    const bool changed = !(schema == m_documentSchema);
    m_documentSchema = schema;
    if (changed)
        Q_EMIT documentSchemaChanged();
    if (!m_isLoadingSchema)
        saveDocumentSchema();
}

void DummyFileViewModel::setSelectedSchemaId(const std::optional<QUuid>& id) {
    if (id == m_selectedSchemaId)
        return;
    m_selectedSchemaId = id;
    Q_EMIT selectedSchemaIdChanged();
}

void DummyFileViewModel::saveDocumentSchema() {
    m_preferences.setBytes(documentSchemaKey, m_documentSchema.toJsonBytes());
}

void DummyFileViewModel::loadDocumentSchema() {
    const bool schemaFormat = usesSchema(m_documentFormat);
    if (const std::optional<QByteArray> stored = m_preferences.bytesValue(documentSchemaKey)) {
        try {
            const DocumentSchema decoded = DocumentSchema::fromJsonBytes(*stored);
            if (!m_selectedSchemaId && schemaFormat) {
                // A schema from before saved schemas existed is filed in the library under the default name.
                if (const std::optional<SavedSchema> saved = m_library.defaultNamedSchema(decoded, m_documentFormat)) {
                    setSelectedSchemaId(saved->id);
                    m_library.setSelectedSchemaId(saved->id, m_documentFormat);
                    setDocumentSchema(saved->schema);
                    m_preferences.remove(documentSchemaKey);
                    return;
                }
            }
            setDocumentSchema(decoded);
            return;
        } catch (const SchemaCodingError& error) {
            log::line(QStringLiteral("Failed to load schema: ") + error.message());
        }
    }
    if (schemaFormat && m_documentSchema.fields.isEmpty())
        setDocumentSchema(DocumentSchema::defaultSchema(m_documentFormat));
}

void DummyFileViewModel::switchSchemaForFormat() {
    if (!usesSchema(m_documentFormat))
        return;
    const DummyDocumentFormat format = m_documentFormat;
    if (m_schemaFormat == format) {
        // Back from a format without schemas: the working schema is still this format's own.
        refreshSavedSchemas();
        return;
    }
    // The working schema and its selection belong to the format being left; they wait there for its return.
    if (m_schemaFormat)
        m_leftSchemas.insert(*m_schemaFormat, LeftSchema{m_documentSchema, m_selectedSchemaId});
    const bool known = m_schemaFormat.has_value();
    m_schemaFormat = format;
    refreshSavedSchemas();
    const QList<SavedSchema>& all = m_library.schemas();
    const std::optional<QUuid> librarySelection = m_library.selectedSchemaId(format);
    const auto ofThisFormat = [&all, format](const std::optional<QUuid>& id) {
        const SavedSchema* saved = id ? findSaved(all, *id) : nullptr;
        return saved && saved->format == format;
    };

    // What this format held when it was left, unless its saved schema has changed hands since.
    if (const auto left = m_leftSchemas.constFind(format); left != m_leftSchemas.cend()) {
        const bool stillSelected = left->selected ? left->selected == librarySelection : !librarySelection;
        if (stillSelected && (!left->selected || ofThisFormat(left->selected))) {
            setSelectedSchemaId(left->selected);
            setDocumentSchema(left->schema);
            return;
        }
    }
    // The format's selected saved schema. Once the settings are read it is also stored as the working
    // schema, so that what is stored always belongs to the current format.
    for (const std::optional<QUuid>& id : {m_selectedSchemaId, librarySelection}) {
        if (ofThisFormat(id)) {
            loadSchema(*id);
            if (!m_loadingSettings)
                saveDocumentSchema();
            return;
        }
    }
    // A selection of the other format never stays: Save, Rename and Delete would reach its saved schema.
    setSelectedSchemaId(std::nullopt);
    // A working schema of unknown origin (restored while the format had no schemas) is kept, as typed.
    if (!known && !m_documentSchema.fields.isEmpty())
        return;
    // While the settings are read the stored working schema has not been restored yet; it must stay.
    if (m_loadingSettings)
        return;
    setDocumentSchema(DocumentSchema::defaultSchema(format));
}

void DummyFileViewModel::refreshSavedSchemas() {
    m_savedSchemas = m_library.schemasFor(m_documentFormat);
    Q_EMIT savedSchemasChanged();
    if (!usesSchema(m_documentFormat))
        return;
    if (const std::optional<QUuid> selected = m_library.selectedSchemaId(m_documentFormat))
        setSelectedSchemaId(*selected);
}

void DummyFileViewModel::saveSchemaAs(const QString& name) {
    if (name.isEmpty() || !usesSchema(m_documentFormat))
        return;
    const SavedSchema saved = SavedSchema::create(name, m_documentSchema, m_documentFormat);
    m_library.addSchema(saved);
    setSelectedSchemaId(saved.id);
    m_library.setSelectedSchemaId(saved.id, m_documentFormat);
    refreshSavedSchemas();
}

void DummyFileViewModel::loadSchema(const QUuid& id) {
    const SavedSchema* saved = findSaved(m_library.schemas(), id);
    if (!saved || saved->format != m_documentFormat)
        return;
    const DocumentSchema schema = saved->schema;
    m_isLoadingSchema = true;
    setDocumentSchema(schema);
    setSelectedSchemaId(id);
    m_library.setSelectedSchemaId(id, m_documentFormat);
    m_isLoadingSchema = false;
}

void DummyFileViewModel::deleteSchema(const QUuid& id) {
    if (!findOfFormat(m_library.schemas(), id, m_documentFormat))
        return;
    m_library.deleteSchema(id);
    if (m_selectedSchemaId == id) {
        setSelectedSchemaId(std::nullopt);
        m_library.setSelectedSchemaId(std::nullopt, m_documentFormat);
        if (usesSchema(m_documentFormat))
            setDocumentSchema(DocumentSchema::defaultSchema(m_documentFormat));
    }
    refreshSavedSchemas();
}

void DummyFileViewModel::renameSchema(const QUuid& id, const QString& newName) {
    if (newName.isEmpty())
        return;
    const SavedSchema* saved = findOfFormat(m_library.schemas(), id, m_documentFormat);
    if (!saved)
        return;
    SavedSchema renamed = *saved;
    renamed.name = newName;
    m_library.updateSchema(renamed);
    refreshSavedSchemas();
}

QString DummyFileViewModel::selectedSchemaName() const {
    if (m_selectedSchemaId)
        if (const SavedSchema* saved = findSaved(m_library.schemas(), *m_selectedSchemaId))
            return saved->name;
    return L("schema_default_name");
}

void DummyFileViewModel::updateSelectedSchema() {
    if (!m_selectedSchemaId)
        return;
    const SavedSchema* saved = findOfFormat(m_library.schemas(), *m_selectedSchemaId, m_documentFormat);
    if (!saved)
        return;
    SavedSchema updated = *saved;
    updated.schema = m_documentSchema;
    m_library.updateSchema(updated);
    refreshSavedSchemas();
}

void DummyFileViewModel::selectDefaultSchema() {
    // Both selections go, so a later refresh cannot bring the old saved schema back as selected and Done
    // cannot write the default fields into it.
    setSelectedSchemaId(std::nullopt);
    m_library.setSelectedSchemaId(std::nullopt, m_documentFormat);
    if (usesSchema(m_documentFormat))
        setDocumentSchema(DocumentSchema::defaultSchema(m_documentFormat));
}

} // namespace kv
