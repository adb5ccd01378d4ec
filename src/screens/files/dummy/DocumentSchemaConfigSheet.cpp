// SPDX-License-Identifier: MIT
#include "screens/files/dummy/DocumentSchemaConfigSheet.h"

#include "dummy/DummyFileViewModel.h"
#include "platform/Localization.h"
#include "screens/files/dummy/SchemaPickerItems.h"
#include "widgets/Appearance.h"
#include "widgets/FocusOrder.h"
#include "widgets/SymbolIcons.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kv {
namespace {

// Indices of the four table columns created below with QTableWidget(0, 4, ...); the header labels,
// widths and cell widgets are all placed by these values.
enum Column { NumberColumn, NameColumn, TypeColumn, RemoveColumn };
constexpr int kPickerWidth = 200;
constexpr int kDialogWidth = 400;

// Builds a button labelled with the translated key and named after the untranslated key, so it can
// be found by object name; an empty symbol leaves it without an icon. Auto-default is off so that
// focusing the button does not make it take Return from the dialog's default button.
QPushButton* toolbarButton(const char* key, const QString& symbol, QWidget* parent) {
    auto* button = new QPushButton(L(key), parent);
    button->setObjectName(QString::fromLatin1(key));
    if (!symbol.isEmpty())
        button->setIcon(SymbolIcons::icon(symbol, parent->palette().color(QPalette::ButtonText)));
    button->setAutoDefault(false);
    return button;
}

// The field ids in schema order. Comparing this list with m_rowIds tells whether the table's rows
// still match the schema one for one.
QList<QUuid> idsOf(const DocumentSchema& schema) {
    QList<QUuid> ids;
    ids.reserve(schema.fields.size());
    for (const FieldSchema& field : schema.fields)
        ids.append(field.id);
    return ids;
}

// Whether the model still holds the saved schema with this id (another window may have deleted it).
bool isSaved(const DummyFileViewModel& model, const std::optional<QUuid>& id) {
    // An empty optional never counts as saved; otherwise savedSchemas is scanned for the id.
    return id && std::any_of(model.savedSchemas().cbegin(), model.savedSchemas().cend(),
                             [&id](const SavedSchema& saved) { return saved.id == *id; });
}

// The index of the first field with this id, or -1; rowNumber adds 1, so a field that is not there
// gives 0.
qsizetype indexOf(const DocumentSchema& schema, const QUuid& id) {
    for (qsizetype i = 0; i < schema.fields.size(); ++i)
        if (schema.fields[i].id == id)
            return i;
    return -1;
}

} // namespace

DocumentSchemaConfigSheet::DocumentSchemaConfigSheet(DummyFileViewModel& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_fileType(model.fileType()), m_documentFormat(model.documentFormat()) {
    setObjectName(QStringLiteral("documentSchemaConfigSheet"));
    setWindowTitle(L("schema_config_title"));
    // Window modality blocks only the parent window, so other windows can still change the shared
    // model while the sheet is open.
    setWindowModality(Qt::WindowModal);
    // Done and Cancel both close the sheet, so either one ends with the sheet deleted.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Toolbar: Cancel, the saved-schema picker in the middle, Save As, Delete, Rename, Done.
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 10, 12, 10);
    toolbar->setSpacing(8);
    m_cancel = toolbarButton(QT_TRID_NOOP("button_cancel"), QString(), this);
    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("savedSchemaPicker"));
    m_picker->setFixedWidth(kPickerWidth);
    m_saveAs = toolbarButton(QT_TRID_NOOP("schema_save_as_button"), QStringLiteral("square.and.arrow.down"), this);
    m_delete = toolbarButton(QT_TRID_NOOP("schema_delete_button"), QStringLiteral("trash"), this);
    m_rename = toolbarButton(QT_TRID_NOOP("schema_rename_button"), QStringLiteral("pencil"), this);
    m_done = toolbarButton(QT_TRID_NOOP("button_done"), QString(), this);
    // Return finishes the sheet, as its confirming button; Esc cancels it.
    m_done->setDefault(true);
    toolbar->addWidget(m_cancel);
    toolbar->addStretch(1);
    toolbar->addWidget(m_picker);
    toolbar->addStretch(1);
    toolbar->addWidget(m_saveAs);
    toolbar->addWidget(m_delete);
    toolbar->addWidget(m_rename);
    toolbar->addWidget(m_done);
    column->addLayout(toolbar);

    auto* title = new QLabel(L("schema_config_title"), this);
    title->setFont(textStyles::headline());
    title->setContentsMargins(16, 0, 16, 8);
    column->addWidget(title);

    m_pages = new QStackedWidget(this);
    auto* tablePage = new QWidget(m_pages);
    auto* tableColumn = new QVBoxLayout(tablePage);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    // The table starts with no rows; rebuildRows creates one row per field.
    m_table = new QTableWidget(0, 4, tablePage);
    m_table->setObjectName(QStringLiteral("schemaTable"));
    m_table->setHorizontalHeaderLabels(
        {L("schema_table_column_no"), L("schema_table_column_name"), L("schema_table_column_type"), QString()});
    // The table itself takes neither selection nor focus, and Tab does not step through its cells;
    // the keyboard reaches the name fields, kind menus and remove buttons instead.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setTabKeyNavigation(false);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(36);
    QHeaderView* header = m_table->horizontalHeader();
    // Only the name column stretches; the number, kind and remove columns stay at 50, 200 and 50
    // pixels, and the name column gets whatever width is left.
    header->setSectionResizeMode(NumberColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(TypeColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(RemoveColumn, QHeaderView::Fixed);
    m_table->setColumnWidth(NumberColumn, 50);
    m_table->setColumnWidth(TypeColumn, 200);
    m_table->setColumnWidth(RemoveColumn, 50);
    tableColumn->addWidget(m_table, 1);
    auto* divider = new QFrame(tablePage);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    tableColumn->addWidget(divider);
    auto* addBar = new QHBoxLayout;
    addBar->setContentsMargins(12, 8, 12, 8);
    addBar->addStretch(1);
    m_addColumn = toolbarButton(QT_TRID_NOOP("schema_add_column"), QStringLiteral("plus"), tablePage);
    addBar->addWidget(m_addColumn);
    tableColumn->addLayout(addBar);
    // Page 0 is the table and page 1 the empty state; rebuildRows and showsEmptyState rely on this
    // order.
    m_pages->addWidget(tablePage);
    m_pages->addWidget(buildEmptyState());
    column->addWidget(m_pages, 1);

    connect(m_cancel, &QPushButton::clicked, this, &DocumentSchemaConfigSheet::cancel);
    connect(m_done, &QPushButton::clicked, this, &DocumentSchemaConfigSheet::done);
    connect(m_saveAs, &QPushButton::clicked, this, &DocumentSchemaConfigSheet::beginSaveAs);
    connect(m_rename, &QPushButton::clicked, this, &DocumentSchemaConfigSheet::beginRename);
    connect(m_delete, &QPushButton::clicked, this, &DocumentSchemaConfigSheet::beginDelete);
    connect(m_addColumn, &QPushButton::clicked, this, &DocumentSchemaConfigSheet::addColumn);
    // activated fires only for a choice made by the user, not for changes made in code, so
    // refilling the picker does not call back into chooseSavedSchema. An item whose data does not
    // parse as a non-null QUuid selects the default schema.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QUuid id(m_picker->itemData(index).toString());
        chooseSavedSchema(id.isNull() ? std::nullopt : std::optional<QUuid>(id));
    });
    connect(&m_model, &DummyFileViewModel::documentSchemaChanged, this, [this] {
        // Same ids in the same order means only names or kinds changed, so the rows are updated in
        // place. For example, typing in a name field calls setFieldName, the schema changes, the
        // ids still match, and updateRows leaves the field being typed in alone. Any other change
        // rebuilds every row.
        if (idsOf(schema()) == m_rowIds)
            updateRows();
        else
            rebuildRows();
        updateToolbar();
    });
    connect(&m_model, &DummyFileViewModel::savedSchemasChanged, this, &DocumentSchemaConfigSheet::updatePicker);
    // The sheet edits the schema of the kind of document it was opened for. Another window may choose another
    // kind meanwhile (the model is the process's one): the sheet then has nothing left to edit and closes, as
    // Cancel would; every edit made so far is kept already.
    for (auto signal : {&DummyFileViewModel::fileTypeChanged, &DummyFileViewModel::documentFormatChanged})
        connect(&m_model, signal, this, [this] {
            // A change to either the file type or the format is enough to close the sheet.
            if (m_model.fileType() != m_fileType || m_model.documentFormat() != m_documentFormat)
                cancel();
        });
    // The picker is refilled so that it shows whichever saved schema is now selected.
    connect(&m_model, &DummyFileViewModel::selectedSchemaIdChanged, this, &DocumentSchemaConfigSheet::updatePicker);
    // The rows are built before the picker is filled; updatePicker then updates the toolbar again
    // with both in place.
    rebuildRows();
    updatePicker();
}

// Every call reads the model afresh; apart from m_rowIds, the sheet keeps no copy of the schema.
const DocumentSchema& DocumentSchemaConfigSheet::schema() const { return m_model.documentSchema(); }

QWidget* DocumentSchemaConfigSheet::buildEmptyState() {
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("schemaEmptyState"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(16);
    column->addStretch(1);
    auto* symbol = new QLabel(page);
    const int side = 48;
    // The pixmap is drawn at the widget's device pixel ratio, so the 48-point symbol stays sharp
    // on high-density screens.
    symbol->setPixmap(SymbolIcons::icon(QStringLiteral("tablecells"), colors::secondary())
                          .pixmap(QSize(side, side), devicePixelRatioF()));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = new QLabel(L("schema_empty_state_title"), page);
    title->setFont(textStyles::headline());
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* description = new QLabel(L("schema_empty_state_description"), page);
    description->setFont(textStyles::subheadline());
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    colors::setTextColour(description, colors::secondary());
    column->addWidget(description);
    m_addFirst = toolbarButton(QT_TRID_NOOP("schema_add_first_field"), QStringLiteral("plus"), page);
    column->addWidget(m_addFirst, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The empty state's button does the same thing as Add Column.
    connect(m_addFirst, &QPushButton::clicked, this, &DocumentSchemaConfigSheet::addColumn);
    return page;
}

// Page 1 is the empty state, the second page added in the constructor.
bool DocumentSchemaConfigSheet::showsEmptyState() const { return m_pages->currentIndex() == 1; }

void DocumentSchemaConfigSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show refreshes the saved schemas and writes the working schema back; a sheet
    // that is hidden and shown again skips this.
    if (m_shown)
        return;
    m_shown = true;
    m_model.refreshSavedSchemas();
    writeSchema(m_model.documentSchema());
}

bool DocumentSchemaConfigSheet::focusNextPrevChild(bool next) {
    // The sheet's own focus order is tried first; only when it cannot move the focus does Qt's
    // default chain take over.
    return focusorder::moveFocus(this, next, true) || QDialog::focusNextPrevChild(next);
}

// Every edit made in the sheet reaches the model through this single call.
void DocumentSchemaConfigSheet::writeSchema(const DocumentSchema& schema) { m_model.setDocumentSchema(schema); }

// ---- Rows ---------------------------------------------------------------------------------------------------

void DocumentSchemaConfigSheet::rebuildRows() {
    const DocumentSchema& current = schema();
    // Another schema altogether (one chosen, the default, a deleted one's replacement) starts at its first row;
    // a column added or removed keeps the place the person is looking at.
    const QList<QUuid> previous = std::exchange(m_rowIds, idsOf(current));
    // This is true when none of the new ids was present before. For example, going from [a,b] to
    // [a,b,c] shares a, so the view keeps its place; loading a schema with [x,y] shares nothing,
    // so the view scrolls to the top. An empty schema also counts as another one.
    const bool anotherSchema =
        std::none_of(m_rowIds.cbegin(), m_rowIds.cend(), [&previous](const QUuid& id) { return previous.contains(id); });
    // Clearing to zero rows first removes every old row together with its cell widgets, so no row
    // keeps a widget bound to an old id.
    m_table->setRowCount(0);
    m_table->setRowCount(int(current.fields.size()));
    for (int row = 0; row < current.fields.size(); ++row) {
        const FieldSchema& field = current.fields[row];
        // Each lambda below captures the id by value and the handlers find the field anew by that
        // id, so a row that has moved never edits the wrong field.
        const QUuid id = field.id;

        auto* number = new QTableWidgetItem(QString::number(row + 1));
        number->setTextAlignment(Qt::AlignCenter);
        // Enabled only: the row number can be neither selected nor edited.
        number->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(row, NumberColumn, number);

        auto* name = new QLineEdit(field.name, m_table);
        name->setObjectName(QStringLiteral("fieldName"));
        name->setFrame(false);
        name->setPlaceholderText(L("schema_field_name_placeholder"));
        name->setTextMargins(8, 4, 8, 4);
        // The row's own background (alternating) shows through the name.
        QPalette clear = name->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        name->setPalette(clear);
        // textEdited fires only when the user types, not when setText is called, so updateRows
        // refreshing a name does not write it back.
        connect(name, &QLineEdit::textEdited, this, [this, id](const QString& value) { setFieldName(id, value); });
        m_table->setCellWidget(row, NameColumn, name);

        auto* type = new QComboBox(m_table);
        type->setObjectName(QStringLiteral("fieldType"));
        for (FieldDataType kind : fieldDataTypeMenuOrder())
            type->addItem(displayName(kind), int(kind));
        // findData returns -1 for a kind that is not in the menu order, which leaves the menu with
        // no current item.
        type->setCurrentIndex(type->findData(int(field.dataType)));
        connect(type, &QComboBox::activated, this, [this, id, type](int index) {
            setFieldType(id, static_cast<FieldDataType>(type->itemData(index).toInt()));
        });
        m_table->setCellWidget(row, TypeColumn, type);

        auto* remove = new QToolButton(m_table);
        remove->setObjectName(QStringLiteral("removeField"));
        remove->setAutoRaise(true);
        remove->setIcon(SymbolIcons::icon(QStringLiteral("minus.circle.fill"), colors::red()));
        remove->setToolTip(L("schema_remove_field"));
        remove->setAccessibleName(L("schema_remove_field"));
        // Strong focus lets Tab reach the button even though the table itself takes no focus.
        remove->setFocusPolicy(Qt::StrongFocus);
        connect(remove, &QToolButton::clicked, this, [this, id] { removeField(id); });
        // The holder centres the button in its cell; removeButton finds the button again by its
        // object name inside the holder.
        auto* holder = new QWidget(m_table);
        auto* centred = new QHBoxLayout(holder);
        centred->setContentsMargins(0, 0, 0, 0);
        centred->addWidget(remove, 0, Qt::AlignCenter);
        m_table->setCellWidget(row, RemoveColumn, holder);
    }
    m_pages->setCurrentIndex(current.fields.isEmpty() ? 1 : 0);
    if (anotherSchema)
        m_table->scrollToTop();
    updateToolbar();
}

// This relies on the rows matching the schema's fields one for one, which the caller checks by
// comparing ids first.
void DocumentSchemaConfigSheet::updateRows() {
    // The same fields in the same order: bring names and kinds up to date without touching the field being
    // typed in.
    const DocumentSchema& current = schema();
    for (int row = 0; row < current.fields.size(); ++row) {
        const FieldSchema& field = current.fields[row];
        if (auto* name = qobject_cast<QLineEdit*>(m_table->cellWidget(row, NameColumn)))
            if (name->text() != field.name && !name->hasFocus())
                name->setText(field.name);
        if (auto* type = qobject_cast<QComboBox*>(m_table->cellWidget(row, TypeColumn)))
            type->setCurrentIndex(type->findData(int(field.dataType)));
    }
}

QLineEdit* DocumentSchemaConfigSheet::nameEditor(const QUuid& id) const {
    // m_rowIds and the table rows are both set by rebuildRows, so an index into one is the same
    // row in the other.
    const qsizetype row = m_rowIds.indexOf(id);
    return row < 0 ? nullptr : qobject_cast<QLineEdit*>(m_table->cellWidget(int(row), NameColumn));
}

QToolButton* DocumentSchemaConfigSheet::removeButton(const QUuid& id) const {
    const qsizetype row = m_rowIds.indexOf(id);
    QWidget* holder = row < 0 ? nullptr : m_table->cellWidget(int(row), RemoveColumn);
    return holder ? holder->findChild<QToolButton*>(QStringLiteral("removeField")) : nullptr;
}

QComboBox* DocumentSchemaConfigSheet::typeEditor(const QUuid& id) const {
    const qsizetype row = m_rowIds.indexOf(id);
    return row < 0 ? nullptr : qobject_cast<QComboBox*>(m_table->cellWidget(int(row), TypeColumn));
}

int DocumentSchemaConfigSheet::rowNumber(const QUuid& id) const { return int(indexOf(schema(), id) + 1); }

void DocumentSchemaConfigSheet::addColumn() {
    DocumentSchema changed = schema();
    // The number is the field count plus one, whatever names the other fields have; with three
    // fields the new one is Column4.
    changed.fields.append(FieldSchema(QStringLiteral("Column%1").arg(changed.fields.size() + 1),
                                      FieldDataType::loremSentence));
    writeSchema(changed);
    // The new column is where the user looks next: in view, its name ready to be typed over.
    m_table->scrollToBottom();
    // nameEditor returns nullptr while the new field has no row, in which case the focus step is
    // skipped.
    if (QLineEdit* name = nameEditor(changed.fields.last().id)) {
        name->setFocus(Qt::OtherFocusReason);
        name->selectAll();
    }
}

void DocumentSchemaConfigSheet::removeField(const QUuid& id) {
    // The row is read before the write, because afterwards m_rowIds no longer holds this id.
    const qsizetype row = m_rowIds.indexOf(id);
    // Focus is moved only if the keyboard was inside the table, for example on the pressed remove
    // button; a click that left it elsewhere leaves it there.
    const bool hadFocus = m_table->isAncestorOf(QApplication::focusWidget());
    DocumentSchema changed = schema();
    changed.fields.removeIf([&id](const FieldSchema& field) { return field.id == id; });
    writeSchema(changed);
    if (!hadFocus)
        return;
    // The keyboard stays where it was in the table (on the row that moved up, else the new last row), or goes
    // to the button that adds a first field; never to Cancel or Done.
    if (m_rowIds.isEmpty()) {
        m_addFirst->setFocus(Qt::OtherFocusReason);
    } else if (QToolButton* next = removeButton(m_rowIds.at(std::clamp<qsizetype>(row, 0, m_rowIds.size() - 1)))) {
        next->setFocus(Qt::OtherFocusReason);
        focusorder::ensureVisible(next);
    }
}

void DocumentSchemaConfigSheet::changeField(const QUuid& id, const std::function<void(FieldSchema&)>& change) {
    DocumentSchema changed = schema();
    // The field is found again by id in a fresh copy; a field removed meanwhile leaves the schema
    // unwritten.
    const qsizetype at = indexOf(changed, id);
    if (at < 0)
        return;
    change(changed.fields[at]);
    writeSchema(changed);
}

void DocumentSchemaConfigSheet::setFieldName(const QUuid& id, const QString& name) {
    changeField(id, [&name](FieldSchema& field) { field.name = name; });
}

void DocumentSchemaConfigSheet::setFieldType(const QUuid& id, FieldDataType type) {
    changeField(id, [type](FieldSchema& field) { field.dataType = type; });
}

// ---- Toolbar ------------------------------------------------------------------------------------------------

void DocumentSchemaConfigSheet::updateToolbar() {
    // Save As is disabled for a schema with no fields; beginSaveAs checks the same condition
    // again.
    m_saveAs->setEnabled(!schema().fields.isEmpty());
    // With no saved schema selected (the default), Delete and Rename are hidden rather than
    // disabled.
    const bool selected = m_model.selectedSchemaId().has_value();
    m_delete->setVisible(selected);
    m_rename->setVisible(selected);
}

void DocumentSchemaConfigSheet::updatePicker() {
    // The picker is refilled from the model's saved schemas and selection.
    fillSchemaPicker(*m_picker, m_model);
    updateToolbar();
}

void DocumentSchemaConfigSheet::chooseSavedSchema(const std::optional<QUuid>& id) {
    if (id) {
        m_model.loadSchema(*id);
        // Loading does not store the schema; writing it back does.
        writeSchema(m_model.documentSchema());
    } else {
        // Choosing the default only changes the selection; unlike loading a saved schema, nothing
        // is written back here.
        m_model.selectDefaultSchema();
    }
    // The picker is refilled so that it shows the new selection.
    updatePicker();
}

void DocumentSchemaConfigSheet::openNameDialog(bool rename) {
    // One that was just closed may not have been deleted yet; it does not count.
    if (m_nameDialog && m_nameDialog->isVisible())
        return;
    // A rename is of the schema selected now, whatever another window selects meanwhile.
    const std::optional<QUuid> renamed = rename ? m_model.selectedSchemaId() : std::nullopt;
    // The dialog is a child of the sheet and modal to it alone. It deletes itself on close, which
    // clears the m_nameDialog pointer.
    auto* dialog = new QDialog(this);
    dialog->setObjectName(rename ? QStringLiteral("renameSchemaDialog") : QStringLiteral("saveSchemaDialog"));
    dialog->setWindowTitle(L(rename ? "schema_rename_dialog_title" : "schema_save_dialog_title"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFixedWidth(kDialogWidth);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    auto* title = new QLabel(dialog->windowTitle(), dialog);
    title->setFont(textStyles::headline());
    column->addWidget(title);
    auto* nameBlock = new QVBoxLayout;
    nameBlock->setSpacing(8);
    auto* label = new QLabel(L("schema_save_name_label"), dialog);
    QFont labelFont = textStyles::subheadline();
    labelFont.setWeight(QFont::Medium);
    label->setFont(labelFont);
    nameBlock->addWidget(label);
    auto* name = new QLineEdit(dialog);
    name->setObjectName(QStringLiteral("schemaName"));
    name->setPlaceholderText(L("schema_save_name_placeholder"));
    // A rename starts with the current name, so Confirm begins enabled; Save As starts empty, so
    // Confirm begins disabled.
    if (rename)
        name->setText(m_model.selectedSchemaName());
    nameBlock->addWidget(name);
    column->addLayout(nameBlock);
    auto* buttons = new QHBoxLayout;
    auto* cancel = toolbarButton(QT_TRID_NOOP("button_cancel"), QString(), dialog);
    auto* confirm = toolbarButton(rename ? QT_TRID_NOOP("schema_rename_button") : QT_TRID_NOOP("schema_save_button"),
                                  QString(), dialog);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm->setEnabled(!name->text().isEmpty());
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    column->addLayout(buttons);

    // Any name counts, also one of spaces only; only an empty one is refused.
    connect(name, &QLineEdit::textChanged, confirm, [confirm](const QString& text) { confirm->setEnabled(!text.isEmpty()); });
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, [this, dialog, name, rename, renamed] {
        const QString chosen = name->text();
        if (rename) {
            // The rename is skipped if the schema was deleted from another window after the dialog
            // opened.
            if (isSaved(m_model, renamed))
                m_model.renameSchema(*renamed, chosen);
        } else {
            // Save As first writes the working schema and then saves it under the chosen name.
            writeSchema(schema());
            m_model.saveSchemaAs(chosen);
        }
        m_model.refreshSavedSchemas();
        dialog->accept();
    });
    // A schema deleted from another window cannot be renamed any more: the question goes with it.
    if (rename)
        connect(&m_model, &DummyFileViewModel::savedSchemasChanged, dialog, [this, dialog, renamed] {
            // The connection belongs to the dialog, so it ends when the dialog is deleted.
            if (!isSaved(m_model, renamed))
                dialog->reject();
        });
    m_nameDialog = dialog;
    // open() returns at once; the confirm and cancel handlers do the rest of the work.
    dialog->open();
    // Focus is given after open so the name can be typed straight away.
    name->setFocus(Qt::OtherFocusReason);
}

void DocumentSchemaConfigSheet::beginSaveAs() {
    if (!schema().fields.isEmpty())
        openNameDialog(false);
}

void DocumentSchemaConfigSheet::beginRename() {
    if (m_model.selectedSchemaId())
        openNameDialog(true);
}

void DocumentSchemaConfigSheet::beginDelete() {
    // A second confirmation is not opened while one is still showing.
    if (!m_model.selectedSchemaId() || (m_confirm && m_confirm->isVisible()))
        return;
    // The schema selected when asked is the one deleted, whatever another window selects meanwhile.
    const std::optional<QUuid> deleted = m_model.selectedSchemaId();
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("deleteSchemaConfirmation"));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(L("schema_delete_confirm"));
    box->setText(L("schema_delete_confirm"));
    QPushButton* cancel = box->addButton(L("button_cancel"), QMessageBox::RejectRole);
    QPushButton* remove = box->addButton(L("schema_delete_button"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDelete"));
    // Cancel is both the default and the escape button, so pressing Return or Esc never deletes
    // the schema.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(remove, &QPushButton::clicked, this, [this, deleted] {
        // The id is checked again, because the schema may have been deleted from another window
        // while the question was open.
        if (isSaved(m_model, deleted))
            m_model.deleteSchema(*deleted);
    });
    // Deleted from another window already: nothing is left to ask about.
    connect(&m_model, &DummyFileViewModel::savedSchemasChanged, box, [this, box, deleted] {
        // The box is the connection's context, so this handler goes away together with the box.
        if (!isSaved(m_model, deleted))
            box->close();
    });
    m_confirm = box;
    box->open();
}

void DocumentSchemaConfigSheet::done() {
    // The working schema is written first; only then is it copied into the selected saved schema,
    // and the sheet closes and is deleted.
    writeSchema(schema());
    m_model.updateSelectedSchema();
    accept();
}

// This is also reached when another window chooses a different file type or format.
void DocumentSchemaConfigSheet::cancel() {
    // The edits are already in the working schema; the selected saved schema keeps its fields.
    reject();
}

} // namespace kv
