// SPDX-License-Identifier: MIT
#pragma once

#include "dummy/DummyFileViewModelTypes.h"
#include "schema/DocumentSchema.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QUuid>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

namespace kv {

class DummyFileViewModel;

// The schema editor: the columns of generated CSV and JSON documents (name and kind of each, added, removed)
// and the saved schemas of the current format (choose one or the default, save as, rename, delete). Every
// edit is written into the model's working schema at once, which stores it; only Done writes the working
// schema into the selected saved schema. Cancel keeps the edits made so far and leaves the saved schema as
// it was. Fields are found by their id, never by their row. The sheet is modal to its own window only: another
// window may change the same model meanwhile, and the sheet closes once the kind of document it edits is no
// longer chosen.
class DocumentSchemaConfigSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 500;

    DocumentSchemaConfigSheet(DummyFileViewModel& model, QWidget* parent = nullptr);

    // The working schema as the sheet shows it (the model's).
    const DocumentSchema& schema() const;

    // Appends "Column" + (count + 1) of kind lorem sentence.
    void addColumn();
    void removeField(const QUuid& id);
    void setFieldName(const QUuid& id, const QString& name);
    void setFieldType(const QUuid& id, FieldDataType type);
    // The 1-based place of the field with this id; 0 when it is not in the schema.
    int rowNumber(const QUuid& id) const;

    void chooseSavedSchema(const std::optional<QUuid>& id);
    void beginSaveAs();
    void beginRename();
    void beginDelete();
    void done();
    void cancel();

    QComboBox* savedSchemaPicker() const { return m_picker; }
    QPushButton* saveAsButton() const { return m_saveAs; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* renameButton() const { return m_rename; }
    QPushButton* doneButton() const { return m_done; }
    QPushButton* cancelButton() const { return m_cancel; }
    QTableWidget* table() const { return m_table; }
    QPushButton* addColumnButton() const { return m_addColumn; }
    QPushButton* addFirstFieldButton() const { return m_addFirst; }
    bool showsEmptyState() const;
    // The name field and kind menu of a field's row; nullptr when the field has no row.
    QLineEdit* nameEditor(const QUuid& id) const;
    QComboBox* typeEditor(const QUuid& id) const;
    QToolButton* removeButton(const QUuid& id) const;
    // The open save-as or rename dialog, or the delete confirmation; nullptr when none is open.
    QDialog* nameDialog() const { return m_nameDialog; }
    QDialog* deleteConfirmation() const { return m_confirm; }

protected:
    void showEvent(QShowEvent* event) override;
    // Tab follows the sheet as it reads: its toolbar, then each field's name, kind and remove button.
    bool focusNextPrevChild(bool next) override;

private:
    void writeSchema(const DocumentSchema& schema);
    // Changes the first field with this id (found anew in the current schema) and writes the schema.
    void changeField(const QUuid& id, const std::function<void(FieldSchema&)>& change);
    void rebuildRows();
    void updateRows();
    void updateToolbar();
    void updatePicker();
    void openNameDialog(bool rename);
    QWidget* buildEmptyState();

    DummyFileViewModel& m_model;
    // The kind of document whose schema the sheet edits.
    const DummyFileType m_fileType;
    const DummyDocumentFormat m_documentFormat;
    QComboBox* m_picker = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_saveAs = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_done = nullptr;
    QStackedWidget* m_pages = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_addColumn = nullptr;
    QPushButton* m_addFirst = nullptr;
    QList<QUuid> m_rowIds;
    QPointer<QDialog> m_nameDialog;
    QPointer<QDialog> m_confirm;
    bool m_shown = false;
};

} // namespace kv
