// SPDX-License-Identifier: MIT
#include "screens/files/dummy/DummySettingsPanelView.h"

#include "dummy/DummyFileViewModel.h"
#include "platform/Localization.h"
#include "screens/files/dummy/ColourWell.h"
#include "screens/files/dummy/DocumentSchemaConfigSheet.h"
#include "screens/files/dummy/SchemaPickerItems.h"
#include "widgets/Appearance.h"
#include "widgets/NumericStepperField.h"
#include "widgets/OutputFolderPickerView.h"
#include "widgets/SegmentedPicker.h"
#include "widgets/SymbolIcons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {
namespace {

// These fixed widths are in pixels: the width and height fields, the image-format picker, and the
// KB/MB picker.
constexpr int kSideFieldWidth = 70;
constexpr int kImageFormatWidth = 150;
constexpr int kUnitWidth = 100;

// The font is taken by value, so the shared text style is not changed.
QFont medium(QFont font) {
    font.setWeight(QFont::Medium);
    return font;
}

// Keys come in untranslated; QT_TRID_NOOP at the call sites only marks them for extraction. They
// are translated here, once, when the panel is built.
QLabel* sectionLabel(const char* key, QWidget* parent) {
    auto* label = new QLabel(L(key), parent);
    label->setFont(medium(textStyles::subheadline()));
    return label;
}

// Zero margins keep nested blocks flush with the panel's parts. Only the spacing between children
// differs.
QVBoxLayout* stack(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The red line under a setting that keeps Generate from running.
QLabel* problemLabel(const QString& objectName, QWidget* parent) {
    // Problem labels start hidden; updateProblems shows one only while it has text.
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFont(textStyles::caption());
    label->setWordWrap(true);
    colors::setTextColour(label, colors::red());
    label->hide();
    return label;
}

QLineEdit* numberField(const QString& objectName, const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setFixedWidth(kSideFieldWidth);
    return field;
}

// Shows the model's text unless the user is typing in the field (the typed text stays until it is done).
void showText(QLineEdit* field, const QString& text) {
    // setText while the field has focus would replace what is being typed and move the cursor. The
    // equality check avoids redundant resets when the text is unchanged.
    if (field->text() != text && !field->hasFocus())
        field->setText(text);
}

} // namespace

DummySettingsPanelView::DummySettingsPanelView(DummyFileViewModel& model, std::function<void()> chooseOutputFolder,
                                               QWidget* parent)
    : SettingsPanelFrame(kWidth, parent), m_model(model), m_chooseOutputFolder(std::move(chooseOutputFolder)) {
    setObjectName(QStringLiteral("dummySettingsPanel"));

    auto* typeBlock = new QWidget(this);
    QVBoxLayout* typeStack = stack(typeBlock, 10);
    typeStack->addWidget(sectionLabel(QT_TRID_NOOP("dummy_file_type_label"), typeBlock));
    m_fileType = new QComboBox(typeBlock);
    m_fileType->setObjectName(QStringLiteral("fileTypePicker"));
    const QColor text = palette().color(QPalette::WindowText);
    for (DummyFileType type : allDummyFileTypes()) {
        const QString symbol = type == DummyFileType::Image ? QStringLiteral("photo") : QStringLiteral("doc.text");
        // The item data is the raw value. The activated handler reads it back, and updateFromModel
        // finds the current item by it, so display names can differ by language.
        m_fileType->addItem(SymbolIcons::icon(symbol, text), L(rawValue(type)), rawValue(type));
    }
    typeStack->addWidget(m_fileType);
    addPart(typeBlock);
    addDivider();

    auto* kindHost = new QWidget(this);
    QVBoxLayout* kindStack = stack(kindHost, 0);
    // Both sections are built once; updateFromModel shows only the one that matches the file type.
    m_imageSection = buildImageSection();
    m_documentSection = buildDocumentSection();
    kindStack->addWidget(m_imageSection);
    kindStack->addWidget(m_documentSection);
    addPart(kindHost);
    addDivider();

    // The stepper reads and writes the model through the binding and keeps values within 1 to
    // maxNumberOfFiles.
    m_files = new NumericStepperField(
        L("dummy_number_files_label"),
        NumericStepperField::NumberBinding{[this] { return std::int64_t(m_model.numberOfFiles()); },
                                           [this](std::int64_t value) { m_model.setNumberOfFiles(value); }},
        {1, DummyFileViewModel::maxNumberOfFiles}, NumericStepperField::TextFieldWidth::flexible(), this);
    m_files->setObjectName(QStringLiteral("numberOfFilesField"));
    addPart(m_files);
    addDivider();

    // The picker starts empty; updateFromModel fills it from the model's output folder.
    m_folder = new OutputFolderPickerView({}, this);
    addPart(m_folder);
    addStretch();

    // activated fires only on a user choice, not on setCurrentIndex. So updateFromModel selecting
    // the model's type does not write back into the model. A raw value that is not recognised is
    // ignored.
    connect(m_fileType, &QComboBox::activated, this, [this](int index) {
        if (const std::optional<DummyFileType> type = dummyFileTypeFromRaw(m_fileType->itemData(index).toString()))
            m_model.setFileType(*type);
    });

    // Any change to a setting redraws the whole panel. That includes the schema picker and the
    // problem lines, because updateFromModel ends by refreshing both.
    for (auto signal : {&DummyFileViewModel::fileTypeChanged, &DummyFileViewModel::imageWidthChanged,
                        &DummyFileViewModel::imageHeightChanged, &DummyFileViewModel::imageFormatChanged,
                        &DummyFileViewModel::backgroundColorChanged, &DummyFileViewModel::documentFormatChanged,
                        &DummyFileViewModel::fileSizeChanged, &DummyFileViewModel::fileSizeUnitChanged,
                        &DummyFileViewModel::numberOfRowsChanged, &DummyFileViewModel::numberOfFilesChanged,
                        &DummyFileViewModel::outputFolderChanged})
        connect(&m_model, signal, this, &DummySettingsPanelView::updateFromModel);
    connect(&m_model, &DummyFileViewModel::shownProblemsChanged, this, &DummySettingsPanelView::updateProblems);
    for (auto signal : {&DummyFileViewModel::savedSchemasChanged, &DummyFileViewModel::selectedSchemaIdChanged})
        connect(&m_model, signal, this, &DummySettingsPanelView::updateSchemaPicker);
    // This first pass brings every field, the section visibility, the schema list and the problems
    // in line with the model before any signal arrives.
    updateFromModel();
    updateSchemaPicker();
}

QWidget* DummySettingsPanelView::buildImageSection() {
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("imageSection"));
    QVBoxLayout* column = stack(section, 16);

    auto* dimensions = new QWidget(section);
    QVBoxLayout* dimensionsStack = stack(dimensions, 10);
    dimensionsStack->addWidget(sectionLabel(QT_TRID_NOOP("dummy_dimensions_label"), dimensions));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_width = numberField(QStringLiteral("widthField"), QStringLiteral("W"), dimensions);
    m_height = numberField(QStringLiteral("heightField"), QStringLiteral("H"), dimensions);
    auto* times = new QLabel(QStringLiteral("\u00d7"), dimensions);
    colors::setTextColour(times, colors::secondary());
    auto* pixels = new QLabel(QStringLiteral("px"), dimensions);
    pixels->setFont(textStyles::caption());
    colors::setTextColour(pixels, colors::secondary());
    row->addWidget(m_width);
    row->addWidget(times);
    row->addWidget(m_height);
    row->addWidget(pixels);
    row->addStretch(1);
    dimensionsStack->addLayout(row);
    m_dimensionsProblem = problemLabel(QStringLiteral("dimensionsProblem"), dimensions);
    dimensionsStack->addWidget(m_dimensionsProblem);
    column->addWidget(dimensions);

    auto* format = new QWidget(section);
    QVBoxLayout* formatStack = stack(format, 10);
    formatStack->addWidget(sectionLabel(QT_TRID_NOOP("dummy_image_format_label"), format));
    QStringList formats;
    for (DummyImageFormat value : allDummyImageFormats())
        formats << rawValue(value); // shown as they are written, in every language
    // The picker's indexes follow the order of allDummyImageFormats(). The handler below and
    // updateFromModel's indexOf both depend on that order.
    m_imageFormat = new SegmentedPicker(formats, kImageFormatWidth, format);
    m_imageFormat->setObjectName(QStringLiteral("imageFormatPicker"));
    formatStack->addWidget(m_imageFormat);
    column->addWidget(format);

    auto* colour = new QWidget(section);
    QVBoxLayout* colourStack = stack(colour, 10);
    colourStack->addWidget(sectionLabel(QT_TRID_NOOP("dummy_background_color_label"), colour));
    m_colour = new ColourWell(colour);
    colourStack->addWidget(m_colour);
    column->addWidget(colour);

    // textEdited fires only for user edits, not for setText, so showText filling a field never
    // feeds back into the model. The model receives the raw text.
    connect(m_width, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setImageWidth(text); });
    connect(m_height, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setImageHeight(text); });
    connect(m_imageFormat, &SegmentedPicker::activated, this,
            [this](int index) { m_model.setImageFormat(allDummyImageFormats().value(index)); });
    connect(m_colour, &ColourWell::colourChosen, this, [this](const QColor& chosen) { m_model.setBackgroundColor(chosen); });
    return section;
}

QWidget* DummySettingsPanelView::buildDocumentSection() {
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("documentSection"));
    QVBoxLayout* column = stack(section, 16);

    auto* format = new QWidget(section);
    QVBoxLayout* formatStack = stack(format, 10);
    formatStack->addWidget(sectionLabel(QT_TRID_NOOP("dummy_document_format_label"), format));
    m_documentFormat = new QComboBox(format);
    m_documentFormat->setObjectName(QStringLiteral("documentFormatPicker"));
    for (DummyDocumentFormat value : allDummyDocumentFormats)
        m_documentFormat->addItem(displayName(value), rawValue(value));
    formatStack->addWidget(m_documentFormat);
    column->addWidget(format);

    // Row documents: the number of rows and the schema.
    m_rowsSection = new QWidget(section);
    m_rowsSection->setObjectName(QStringLiteral("rowsSection"));
    QVBoxLayout* rowsStack = stack(m_rowsSection, 16);
    auto* rowsBlock = new QWidget(m_rowsSection);
    QVBoxLayout* rowsBlockStack = stack(rowsBlock, 6);
    m_rows = new NumericStepperField(
        L("dummy_number_of_rows_label"),
        NumericStepperField::TextBinding{[this] { return m_model.numberOfRows(); },
                                         [this](const QString& value) { m_model.setNumberOfRows(value); }},
        {1, DummyFileViewModel::maxRows}, NumericStepperField::TextFieldWidth::flexible(), 1, rowsBlock);
    m_rows->setObjectName(QStringLiteral("rowsField"));
    rowsBlockStack->addWidget(m_rows);
    rowsStack->addWidget(rowsBlock);

    auto* schemaBlock = new QWidget(m_rowsSection);
    QVBoxLayout* schemaStack = stack(schemaBlock, 10);
    schemaStack->addWidget(sectionLabel(QT_TRID_NOOP("schema_select_label"), schemaBlock));
    auto* schemaRow = new QHBoxLayout;
    schemaRow->setSpacing(8);
    m_schema = new QComboBox(schemaBlock);
    m_schema->setObjectName(QStringLiteral("schemaPicker"));
    m_schema->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_schema->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_schema->setMinimumContentsLength(8);
    m_schemaButton = new QToolButton(schemaBlock);
    m_schemaButton->setObjectName(QStringLiteral("schemaButton"));
    m_schemaButton->setIcon(SymbolIcons::icon(QStringLiteral("ellipsis.circle"), palette().color(QPalette::ButtonText)));
    m_schemaButton->setToolTip(L("schema_manage_button"));
    m_schemaButton->setAccessibleName(L("schema_manage_button"));
    m_schemaButton->setFocusPolicy(Qt::StrongFocus);
    schemaRow->addWidget(m_schema, 1);
    schemaRow->addWidget(m_schemaButton);
    schemaStack->addLayout(schemaRow);
    rowsStack->addWidget(schemaBlock);
    column->addWidget(m_rowsSection);

    // Sized documents: the target size and its unit.
    m_sizeSection = new QWidget(section);
    m_sizeSection->setObjectName(QStringLiteral("sizeSection"));
    QVBoxLayout* sizeStack = stack(m_sizeSection, 10);
    sizeStack->addWidget(sectionLabel(QT_TRID_NOOP("dummy_file_size_label"), m_sizeSection));
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(8);
    m_size = numberField(QStringLiteral("sizeField"), QStringLiteral("10"), m_sizeSection);
    // Index 0 is KB and index 1 is MB. The activated handler and updateFromModel both use this
    // same mapping.
    m_unit = new SegmentedPicker({rawValue(FileSizeUnit::Kb), rawValue(FileSizeUnit::Mb)}, kUnitWidth, m_sizeSection);
    m_unit->setObjectName(QStringLiteral("sizeUnitPicker"));
    sizeRow->addWidget(m_size);
    sizeRow->addWidget(m_unit);
    sizeRow->addStretch(1);
    sizeStack->addLayout(sizeRow);
    m_sizeProblem = problemLabel(QStringLiteral("sizeProblem"), m_sizeSection);
    sizeStack->addWidget(m_sizeProblem);
    column->addWidget(m_sizeSection);

    connect(m_documentFormat, &QComboBox::activated, this, [this](int index) {
        // A value that is not recognised, or the format already set, changes nothing. Otherwise
        // the saved schemas are reloaded after the format is set.
        const std::optional<DummyDocumentFormat> chosen =
            dummyDocumentFormatFromRawValue(m_documentFormat->itemData(index).toString());
        if (!chosen || *chosen == m_model.documentFormat())
            return;
        m_model.setDocumentFormat(*chosen);
        m_model.refreshSavedSchemas();
    });
    connect(m_schema, &QComboBox::activated, this, [this](int index) {
        // Item data that does not parse to a uuid selects the default schema; any other entry
        // loads that saved schema. The picker is then refilled from the model, whether or not the
        // model emitted a change.
        const QUuid id(m_schema->itemData(index).toString());
        if (id.isNull())
            m_model.selectDefaultSchema();
        else
            m_model.loadSchema(id);
        updateSchemaPicker();
    });
    connect(m_schemaButton, &QToolButton::clicked, this, &DummySettingsPanelView::openSchemaEditor);
    connect(m_size, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setFileSize(text); });
    connect(m_unit, &SegmentedPicker::activated, this,
            [this](int index) { m_model.setFileSizeUnit(index == 0 ? FileSizeUnit::Kb : FileSizeUnit::Mb); });
    return section;
}

void DummySettingsPanelView::updateFromModel() {
    const bool image = m_model.fileType() == DummyFileType::Image;
    // findData returns -1 when no item matches, and setCurrentIndex(-1) leaves the picker with
    // nothing selected.
    m_fileType->setCurrentIndex(m_fileType->findData(rawValue(m_model.fileType())));
    m_imageSection->setVisible(image);
    m_documentSection->setVisible(!image);

    showText(m_width, m_model.imageWidth());
    showText(m_height, m_model.imageHeight());
    m_imageFormat->setCurrentIndex(int(allDummyImageFormats().indexOf(m_model.imageFormat())));
    m_colour->setColour(m_model.backgroundColor());

    // usesSchema decides whether the document shows the rows-and-schema section or the target-size
    // section; exactly one of the two is visible.
    const bool rows = usesSchema(m_model.documentFormat());
    m_documentFormat->setCurrentIndex(m_documentFormat->findData(rawValue(m_model.documentFormat())));
    m_rowsSection->setVisible(rows);
    m_sizeSection->setVisible(!rows);
    // The steppers pull their values through their bindings, so refresh() is how they follow the
    // model.
    m_rows->refresh();
    showText(m_size, m_model.fileSize());
    m_unit->setCurrentIndex(m_model.fileSizeUnit() == FileSizeUnit::Kb ? 0 : 1);
    m_files->refresh();

    // The clear action resets the folder to none through the model. The outputFolderChanged signal
    // then brings this method back to redraw the picker.
    m_folder->setFields({m_model.outputFolder(), m_chooseOutputFolder,
                         [this] { m_model.setOutputFolder(std::nullopt); }, std::nullopt, false});
    updateSchemaPicker();
    updateProblems();
}

// The picker is filled entirely by fillSchemaPicker from the model's saved schemas and its
// selection.
void DummySettingsPanelView::updateSchemaPicker() { fillSchemaPicker(*m_schema, m_model); }

QLabel* DummySettingsPanelView::rowsProblem() const { return m_rows->problemLabel(); }

QLabel* DummySettingsPanelView::numberOfFilesProblem() const { return m_files->problemLabel(); }

void DummySettingsPanelView::updateProblems() {
    using Field = DummySettingsProblem::Field;
    // Width and height problems share one label, and both are kept, one per line. For the other
    // fields, a later problem replaces an earlier one. Fields without a problem end with empty
    // text, which hides their line.
    QStringList dimensions;
    QString rows, size, files;
    for (const DummySettingsProblem& problem : m_model.shownProblems()) {
        switch (problem.field) {
        case Field::Width:
        case Field::Height: dimensions << problem.message; break;
        case Field::Rows: rows = problem.message; break;
        case Field::FileSize: size = problem.message; break;
        case Field::NumberOfFiles: files = problem.message; break;
        }
    }
    const auto show = [](QLabel* label, const QString& text) {
        label->setText(text);
        label->setVisible(!text.isEmpty());
    };
    show(m_dimensionsProblem, dimensions.join(QLatin1Char('\n')));
    show(m_sizeProblem, size);
    m_rows->setProblem(rows);
    m_files->setProblem(files);
}

void DummySettingsPanelView::openSchemaEditor() {
    // A sheet that was just closed may not have been deleted yet; it is not the one to show.
    if (m_sheet && m_sheet->isVisible()) {
        m_sheet->raise();
        m_sheet->activateWindow();
        return;
    }
    // A fresh sheet is parented to the panel's window and opened on the current model.
    m_sheet = new DocumentSchemaConfigSheet(m_model, window());
    m_sheet->open();
}

} // namespace kv
