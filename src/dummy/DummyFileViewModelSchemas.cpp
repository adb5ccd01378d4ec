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
    refreshSavedSchemas();
    const QList<SavedSchema>& all = m_library.schemas();
    if (m_selectedSchemaId) {
        const SavedSchema* selected = findSaved(all, *m_selectedSchemaId);
        if (selected && selected->format == m_documentFormat) {
            loadSchema(*m_selectedSchemaId);
            return;
        }
    }
    if (const std::optional<QUuid> stored = m_library.selectedSchemaId(m_documentFormat)) {
        if (findSaved(all, *stored)) {
            setSelectedSchemaId(*stored);
            loadSchema(*stored);
            return;
        }
    }
    if (!m_documentSchema.fields.isEmpty())
        return;
    // While the settings are read the stored working schema has not been restored yet; it must stay.
    if (m_loadingSettings)
        return;
    setDocumentSchema(DocumentSchema::defaultSchema(m_documentFormat));
    setSelectedSchemaId(std::nullopt);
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
    const SavedSchema* saved = findSaved(m_library.schemas(), id);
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
    const SavedSchema* saved = findSaved(m_library.schemas(), *m_selectedSchemaId);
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
