// SPDX-License-Identifier: MIT
#include "screens/files/rename/RenameSettingsPanelView.h"

#include "screens/files/rename/RenameCells.h"

#include "platform/Localization.h"
#include "rename/BatchRenameViewModel.h"
#include "rename/NativePath.h"
#include "screens/files/rename/AutocompleteTextField.h"
#include "screens/files/rename/Fonts.h"
#include "screens/files/rename/RenameCells.h"
#include "widgets/Appearance.h"
#include "widgets/NumericStepperField.h"
#include "widgets/SymbolIcons.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {
namespace {

// The text-field width shared by the start number and padding steppers, so both are built at the
// same width.
constexpr double kStepperFieldWidth = 80;

// The font comes in by value and the changed copy goes back, so the caller's font is left as it
// was.
QFont medium(QFont font) {
    font.setWeight(QFont::Medium);
    return font;
}

QFont italic(QFont font) {
    font.setItalic(true);
    return font;
}

// Plain text format keeps a name or message that contains markup characters from being read as
// rich text.
QLabel* label(const QString& text, const QFont& font, QWidget* parent, bool wrap = false) {
    auto* result = new QLabel(text, parent);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    result->setWordWrap(wrap);
    return result;
}

QLabel* hint(const char* key, QWidget* parent) {
    QLabel* result = label(L(key), italic(textStyles::caption2()), parent, true);
    colors::setTextColour(result, colors::secondary());
    return result;
}

// Zero margins, so a block built on this stack adds no inset of its own to the panel's.
QVBoxLayout* stack(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

using renameui::monospaced;

} // namespace

// Builds three parts divided by lines: the pattern picker, a host whose single section
// buildSection swaps per pattern, and the footer with the example and its messages. Model signals
// then drive every update.
RenameSettingsPanelView::RenameSettingsPanelView(BatchRenameViewModel& model, std::function<void()> onShowMetadata,
                                                 QWidget* parent)
    : SettingsPanelFrame(kWidth, parent), m_model(model), m_onShowMetadata(std::move(onShowMetadata)) {
    setObjectName(QStringLiteral("renameSettingsPanel"));

    auto* patternBlock = new QWidget(this);
    QVBoxLayout* patternStack = stack(patternBlock, 10);
    patternStack->addWidget(label(L("rename_pattern_label"), medium(textStyles::subheadline()), patternBlock));
    m_pattern = new QComboBox(patternBlock);
    m_pattern->setObjectName(QStringLiteral("patternPicker"));
    // Each item carries the pattern's raw value as its data; updateFromModel finds the model's
    // pattern by that data and the activated handler turns it back into a pattern.
    for (RenamePattern pattern : allRenamePatterns())
        m_pattern->addItem(displayName(pattern), rawValue(pattern));
    patternStack->addWidget(m_pattern);
    addPart(patternBlock);
    addDivider();

    auto* sectionHost = new QWidget(this);
    // Spacing 0, since the section placed here brings its own spacing between fields.
    m_sectionHost = stack(sectionHost, 0);
    addPart(sectionHost);
    addDivider();

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("exampleFooter"));
    QVBoxLayout* footerStack = stack(footer, 6);
    QLabel* heading = label(L("rename_preview_example"), medium(textStyles::caption()), footer);
    colors::setTextColour(heading, colors::secondary());
    footerStack->addWidget(heading);
    // Broken anywhere, as the table breaks names: a long name without spaces must not widen the panel.
    m_example = new renameui::WrappedNameLabel(QString(), footer);
    m_example->setFont(monospaced(textStyles::caption()));
    m_example->setObjectName(QStringLiteral("exampleName"));
    m_example->setContentsMargins(8, 8, 8, 8);
    // With a filled background, the Window tint that updateExample puts in the palette is painted
    // behind the example.
    m_example->setAutoFillBackground(true);
    footerStack->addWidget(m_example);
    // updateExample shows exactly one of the example, this text and m_noNames: no example and no
    // number problem gives this one.
    m_noFiles = label(L("rename_no_files_added"), italic(textStyles::caption()), footer, true);
    colors::setTextColour(m_noFiles, colors::secondary());
    footerStack->addWidget(m_noFiles);
    m_noNames = label(L("rename_no_names_until_numbers_fixed"), italic(textStyles::caption()), footer, true);
    m_noNames->setObjectName(QStringLiteral("noNamesText"));
    colors::setTextColour(m_noNames, colors::red());
    footerStack->addWidget(m_noNames);
    // Visible only while the model reports duplicate names; updateExample decides that each time.
    m_warning = renameui::warningRow(QStringLiteral("duplicateWarning"), L("rename_duplicate_names_warning"),
                                     colors::orange(), textStyles::caption2(), footer);
    m_warning->layout()->setContentsMargins(0, 4, 0, 0);
    footerStack->addWidget(m_warning);
    // Starts empty; updateExample fills it with a reason and shows it only when that reason is not
    // empty.
    m_nameProblem = label(QString(), textStyles::caption(), footer, true);
    m_nameProblem->setObjectName(QStringLiteral("nameProblem"));
    colors::setTextColour(m_nameProblem, colors::red());
    footerStack->addWidget(m_nameProblem);
    addPart(footer);
    addStretch();

    // activated fires only on a user's choice, not on setCurrentIndex, so updateFromModel
    // selecting the model's pattern does not write it back. A raw value that maps to no pattern is
    // ignored.
    connect(m_pattern, &QComboBox::activated, this, [this](int index) {
        if (const auto pattern = renamePatternFromRaw(m_pattern->itemData(index).toString()))
            m_model.setPattern(*pattern);
    });
    // A new pattern rebuilds the whole section; buildSection ends in updateFromModel, so the new
    // fields start with the model's values.
    connect(&m_model, &BatchRenameViewModel::patternChanged, this, &RenameSettingsPanelView::buildSection);
    // Each value signal leads to updateFromModel, which rewrites every field the current section
    // has and leaves absent ones alone.
    for (auto signal : {&BatchRenameViewModel::prefixChanged, &BatchRenameViewModel::suffixChanged,
                        &BatchRenameViewModel::customTextChanged, &BatchRenameViewModel::templateStringChanged,
                        &BatchRenameViewModel::startNumberChanged, &BatchRenameViewModel::paddingChanged,
                        &BatchRenameViewModel::dateFormatChanged, &BatchRenameViewModel::isLoadingMetadataChanged,
                        &BatchRenameViewModel::filesChanged})
        connect(&m_model, signal, this, &RenameSettingsPanelView::updateFromModel);
    // A change to the name sets touches only the footer, so these go straight to updateExample.
    connect(&m_model, &BatchRenameViewModel::previewNamesChanged, this, &RenameSettingsPanelView::updateExample);
    connect(&m_model, &BatchRenameViewModel::duplicateNamesChanged, this, &RenameSettingsPanelView::updateExample);
    connect(&m_model, &BatchRenameViewModel::unusableNamesChanged, this, &RenameSettingsPanelView::updateExample);
    // The section for the model's current pattern is built and the footer filled before the
    // constructor returns.
    buildSection();
    updateExample();
}

bool RenameSettingsPanelView::offersImagePlaceholders(const BatchRenameViewModel& model) {
    // With no files the image placeholders are offered; otherwise true as soon as one listed
    // file's path, made a local-file URL, is an image to isImageFile.
    if (model.files().isEmpty())
        return true;
    for (const FileItem& file : model.files()) {
        if (BatchRenameViewModel::isImageFile(QUrl::fromLocalFile(file.path)))
            return true;
    }
    return false;
}

// `field` is an out-parameter: the caller stores the new QLineEdit right after the call. The
// field's object name is the label key itself.
QWidget* RenameSettingsPanelView::textField(const char* labelKey, const char* placeholderKey, QLineEdit*& field,
                                            std::function<void(const QString&)> write, QWidget* parent) {
    auto* block = new QWidget(parent);
    QVBoxLayout* column = stack(block, 6);
    column->addWidget(label(L(labelKey), medium(textStyles::caption()), block));
    field = new QLineEdit(block);
    field->setObjectName(QString::fromLatin1(labelKey));
    field->setPlaceholderText(L(placeholderKey));
    // textEdited fires only on the user's edits, not on setText, so updateFromModel putting a
    // value back does not write it into the model again.
    connect(field, &QLineEdit::textEdited, this, std::move(write));
    column->addWidget(field);
    return block;
}

// Besides returning the block, stores its picker in m_dateFormat; the Date and Template sections
// each build one per rebuild.
QWidget* RenameSettingsPanelView::dateFormatBlock(QWidget* parent) {
    auto* block = new QWidget(parent);
    QVBoxLayout* column = stack(block, 6);
    column->addWidget(label(L("rename_date_format"), medium(textStyles::caption()), block));
    auto* picker = new QComboBox(block);
    picker->setObjectName(QStringLiteral("dateFormatPicker"));
    // The layouts are shown as they are written, in every language.
    for (DateFormat format : allDateFormats())
        picker->addItem(rawValue(format), rawValue(format));
    // The picker is captured by pointer; it and this connection go away with the block. A raw
    // value with no matching format is ignored.
    connect(picker, &QComboBox::activated, this, [this, picker](int index) {
        if (const auto format = dateFormatFromRaw(picker->itemData(index).toString()))
            m_model.setDateFormat(*format);
    });
    column->addWidget(picker);
    m_dateFormat = picker;
    return block;
}

// The stepper reads and writes the start number through the model, kept between the model's
// minimum and maximum. It joins m_numberFields so updateFromModel refreshes it.
NumericStepperField* RenameSettingsPanelView::startNumberStepper(const QString& text, QWidget* parent) {
    auto* field = new NumericStepperField(
        text, {[this] { return m_model.startNumber(); }, [this](std::int64_t v) { m_model.setStartNumber(v); }},
        {BatchRenameViewModel::minStartNumber, BatchRenameViewModel::maxStartNumber},
        NumericStepperField::TextFieldWidth::fixed(kStepperFieldWidth), parent);
    field->setObjectName(QStringLiteral("startNumberField"));
    m_numberFields.append(field);
    return field;
}

// The old section leaves the layout and is hidden at once; deleteLater frees it only later, on the
// event loop.
void RenameSettingsPanelView::buildSection() {
    if (m_section) {
        m_sectionHost->removeWidget(m_section);
        m_section->deleteLater();
        m_section->hide();
    }
    // Every per-section pointer is cleared before building, because each case below sets only the
    // controls it has. Until deleteLater runs, the QPointers would still reach the old widgets,
    // and updateFromModel at the end would touch them.
    m_numberFields.clear();
    m_prefix = nullptr;
    m_suffix = nullptr;
    m_customText = nullptr;
    m_dateFormat = nullptr;
    m_startNumber = nullptr;
    m_padding = nullptr;
    m_includeIndexRow = nullptr;
    m_includeIndexValue = nullptr;
    m_template = nullptr;
    m_loadingRow = nullptr;

    const RenamePattern pattern = m_model.pattern();
    // Built without a parent; it gets one when added to the host layout below.
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("section:") + rawValue(pattern));
    QVBoxLayout* column = stack(section, 12);

    // One out-parameter shared by every textField call; each call's result is read from it
    // immediately after.
    QLineEdit* field = nullptr;
    auto addPrefixAndSuffix = [&] {
        column->addWidget(textField(QT_TRID_NOOP("rename_prefix"), QT_TRID_NOOP("rename_prefix_placeholder"), field,
                                    [this](const QString& text) { m_model.setPrefix(text); }, section));
        m_prefix = field;
        column->addWidget(textField(QT_TRID_NOOP("rename_suffix"), QT_TRID_NOOP("rename_suffix_placeholder"), field,
                                    [this](const QString& text) { m_model.setSuffix(text); }, section));
        m_suffix = field;
    };
    auto addPadding = [&](QWidget* parent, QVBoxLayout* into) {
        m_padding = new NumericStepperField(
            L("rename_padding"),
            {[this] { return m_model.padding(); }, [this](std::int64_t v) { m_model.setPadding(v); }},
            {BatchRenameViewModel::minPadding, BatchRenameViewModel::maxPadding},
            NumericStepperField::TextFieldWidth::fixed(kStepperFieldWidth), parent);
        m_padding->setObjectName(QStringLiteral("paddingField"));
        m_numberFields.append(m_padding);
        into->addWidget(m_padding);
    };

    // Each pattern gets its own fields. Sequence: prefix, suffix, start number and padding. Date:
    // date format, custom text and an index row. OriginalName: prefix, suffix and a hint.
    // Template: template field, date format, start number, padding and a metadata loading row.
    switch (pattern) {
    case RenamePattern::Sequence:
        addPrefixAndSuffix();
        m_startNumber = startNumberStepper(L("rename_start_number"), section);
        column->addWidget(m_startNumber);
        addPadding(section, column);
        break;
    case RenamePattern::Date: {
        column->addWidget(dateFormatBlock(section));
        column->addWidget(textField(QT_TRID_NOOP("rename_custom_text"), QT_TRID_NOOP("rename_custom_text_placeholder"),
                                    field, [this](const QString& text) { m_model.setCustomText(text); }, section));
        m_customText = field;
        auto* row = new QWidget(section);
        row->setObjectName(QStringLiteral("includeIndexRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(label(L("rename_include_index"), medium(textStyles::caption()), row));
        line->addStretch(1);
        // The index row holds a label, a value label showing the start number and an unlabelled
        // start-number stepper; updateFromModel shows the row only while the custom text is not
        // empty.
        QFont digits = textStyles::caption();
        m_includeIndexValue = label(QString(), digits, row);
        line->addWidget(m_includeIndexValue);
        m_startNumber = startNumberStepper(QString(), row);
        line->addWidget(m_startNumber);
        m_includeIndexRow = row;
        column->addWidget(row);
        break;
    }
    case RenamePattern::OriginalName:
        addPrefixAndSuffix();
        column->addWidget(hint(QT_TRID_NOOP("rename_original_name_hint"), section));
        break;
    case RenamePattern::Template: {
        // As tall as its content: the panel scrolls as a whole when the window is too short for it. A scroll
        // area of its own here would size itself from the panel's scroll bar and the panel from its.
        QWidget* content = section;
        QVBoxLayout* inner = column;

        auto* templateBlock = new QWidget(content);
        QVBoxLayout* templateStack = stack(templateBlock, 6);
        auto* heading = new QHBoxLayout;
        heading->addWidget(label(L("rename_template_string"), medium(textStyles::caption()), templateBlock));
        heading->addStretch(1);
        auto* info = new QToolButton(templateBlock);
        info->setObjectName(QStringLiteral("placeholderHelpButton"));
        info->setAutoRaise(true);
        info->setIcon(SymbolIcons::icon(QStringLiteral("info.circle"), colors::accent()));
        info->setToolTip(L("rename_template_metadata_hint"));
        // The callback is called only when one was given, since calling an empty std::function
        // throws.
        connect(info, &QToolButton::clicked, this, [this] {
            if (m_onShowMetadata)
                m_onShowMetadata();
        });
        heading->addWidget(info);
        templateStack->addLayout(heading);
        // Suggestions depend on whether any listed file is an image, so updateFromModel recomputes
        // them on each model update.
        m_template = new AutocompleteTextField(
            L("rename_template_placeholder"),
            BatchRenameViewModel::availablePlaceholders(offersImagePlaceholders(m_model) ? 0 : 2),
            [this](const QString& text) { m_model.setTemplateString(text); }, templateBlock);
        m_template->setText(m_model.templateString());
        templateStack->addWidget(m_template);
        templateStack->addWidget(hint(QT_TRID_NOOP("rename_template_autocomplete_hint"), templateBlock));
        inner->addWidget(templateBlock);
        inner->addWidget(dateFormatBlock(content));
        m_startNumber = startNumberStepper(L("rename_start_number"), content);
        inner->addWidget(m_startNumber);
        addPadding(content, inner);

        auto* loading = new QWidget(content);
        loading->setObjectName(QStringLiteral("metadataLoadingRow"));
        auto* loadingLine = new QHBoxLayout(loading);
        loadingLine->setContentsMargins(0, 0, 0, 0);
        auto* spinner = new QProgressBar(loading);
        // A range of 0 to 0 makes QProgressBar an indeterminate busy indicator; updateFromModel
        // shows the row only while metadata is loading.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(16, 16);
        loadingLine->addWidget(spinner);
        QLabel* loadingText = label(L("rename_template_extracting_metadata"), textStyles::caption2(), loading, true);
        colors::setTextColour(loadingText, colors::secondary());
        loadingLine->addWidget(loadingText, 1);
        m_loadingRow = loading;
        inner->addWidget(loading);
        break;
    }
    }
    m_section = section;
    m_sectionHost->addWidget(section);
    section->show(); // at once, not on the next turn of the event loop, so the very next Tab finds it
    // Fills the freshly built fields from the model and, through updateNumberProblems, refreshes
    // the footer.
    updateFromModel();
}

void RenameSettingsPanelView::updateFromModel() {
    // The picker follows the model; setCurrentIndex is called only on a difference, so the user's
    // selection is not reset needlessly.
    const int patternIndex = m_pattern->findData(rawValue(m_model.pattern()));
    if (patternIndex != m_pattern->currentIndex())
        m_pattern->setCurrentIndex(patternIndex);
    // Only a text that changed elsewhere is put back, so the caret stays where the user types.
    auto show = [](QLineEdit* field, const QString& text) {
        if (field && field->text() != text)
            field->setText(text);
    };
    show(m_prefix, m_model.prefix());
    show(m_suffix, m_model.suffix());
    show(m_customText, m_model.customText());
    if (m_dateFormat)
        m_dateFormat->setCurrentIndex(m_dateFormat->findData(rawValue(m_model.dateFormat())));
    // Entries are QPointers, so a stepper that has already been deleted is skipped rather than
    // refreshed.
    for (const QPointer<NumericStepperField>& field : m_numberFields) {
        if (field)
            field->refresh();
    }
    if (m_includeIndexRow) {
        m_includeIndexRow->setVisible(!m_model.customText().isEmpty());
        m_includeIndexValue->setText(QString::number(m_model.startNumber()));
    }
    if (m_template) {
        m_template->setText(m_model.templateString());
        m_template->setSuggestions(
            BatchRenameViewModel::availablePlaceholders(offersImagePlaceholders(m_model) ? 0 : 2));
    }
    if (m_loadingRow)
        m_loadingRow->setVisible(m_model.isLoadingMetadata());
    // Every path into updateFromModel ends here and then in updateExample, so each model change
    // also refreshes the problem messages and the footer.
    updateNumberProblems();
}

void RenameSettingsPanelView::updateNumberProblems() {
    // Each field is given its own message from the model; focusNumberProblem treats an empty
    // message as no problem.
    const BatchRenameViewModel::NumberProblems problems = m_model.numberProblems();
    if (m_startNumber)
        m_startNumber->setProblem(problems.startNumber);
    if (m_padding)
        m_padding->setProblem(problems.padding);
    updateExample();
}

void RenameSettingsPanelView::updateExample() {
    const QStringList& names = m_model.previewNames();
    // Only the first preview name serves as the example. If the start number is out of range with
    // files listed, no names are made: there is no example, numberProblems().any() holds and the
    // red text shows; with no files the plain text shows instead.
    const bool hasExample = !names.isEmpty() && !names.first().isEmpty();
    const bool noNames = !hasExample && !m_model.files().isEmpty() && m_model.numberProblems().any();
    m_example->setVisible(hasExample);
    m_noFiles->setVisible(!hasExample && !noNames);
    m_noNames->setVisible(noNames);
    if (hasExample) {
        m_example->setText(shownName(names.first()));
        QPalette palette = m_example->palette();
        // The colour and the "duplicate" property follow the example's own name only; m_warning
        // below covers duplicates anywhere in the list.
        const bool duplicate = m_model.duplicateNames().contains(names.first());
        const bool unusable = m_model.unusableNames().contains(names.first());
        const QColor text = duplicate || unusable ? colors::red() : this->palette().color(QPalette::WindowText);
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Window, colors::withOpacity(colors::secondary(), 0.1));
        m_example->setPalette(palette);
        m_example->setProperty("duplicate", duplicate);
    }
    m_warning->setVisible(!m_model.duplicateNames().isEmpty());
    // The example's own reason when it is the name that cannot be used, else a word that some further down
    // cannot (their rows say why).
    const QHash<QString, QString>& unusable = m_model.unusableNames();
    QString problem;
    if (hasExample && unusable.contains(names.first()))
        problem = unusable.value(names.first());
    else if (!unusable.isEmpty())
        problem = L("rename_unusable_names_warning");
    m_nameProblem->setText(problem);
    m_nameProblem->setVisible(!problem.isEmpty());
}

bool RenameSettingsPanelView::focusNumberProblem() {
    const BatchRenameViewModel::NumberProblems problems = m_model.numberProblems();
    NumericStepperField* field = nullptr;
    // The start number is checked first, so when both fields have problems it gets the focus.
    if (!problems.startNumber.isEmpty())
        field = m_startNumber;
    else if (!problems.padding.isEmpty())
        field = m_padding;
    if (!field)
        return false;
    field->textField()->setFocus(Qt::OtherFocusReason);
    // Selecting all means the next keystroke replaces the bad value, and ensureWidgetVisible
    // scrolls the panel so the field and its message are on screen.
    field->textField()->selectAll();
    scrollArea()->ensureWidgetVisible(field);
    return true;
}

} // namespace kv
