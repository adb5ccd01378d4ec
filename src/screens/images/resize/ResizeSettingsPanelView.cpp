// SPDX-License-Identifier: MIT
#include "screens/images/resize/ResizeSettingsPanelView.h"

#include "platform/Localization.h"
#include "screens/images/resize/CustomSizeEditorView.h"
#include "screens/images/resize/ResizePreviewGrid.h"
#include "widgets/Appearance.h"
#include "widgets/FocusOrder.h"
#include "widgets/OutputFolderPickerView.h"
#include "widgets/SymbolIcons.h"
#include "workflows/ImageResizeViewModel.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {
namespace {

// Heading for a panel section: the subheadline style at medium weight, with the text that L gives
// for `key`.
QLabel* sectionTitle(const char* key, QWidget* parent) {
    auto* title = new QLabel(L(key), parent);
    QFont font = textStyles::subheadline();
    font.setWeight(QFont::Medium);
    title->setFont(font);
    return title;
}

// A titled menu picker, as the preset, format and mode sections show it.
QWidget* pickerPart(const QString& objectName, const char* titleKey, QComboBox*& picker, QWidget* parent) {
    // Title and picker sit in one margin-free stack, and both object names derive from
    // `objectName`: "preset" gives "presetBlock" and "presetPicker". The new combo box goes back
    // through `picker` so the caller can fill and connect it.
    auto* part = new QWidget(parent);
    part->setObjectName(objectName + QStringLiteral("Block"));
    auto* stack = new QVBoxLayout(part);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    QLabel* title = sectionTitle(titleKey, part);
    stack->addWidget(title);
    picker = new QComboBox(part);
    picker->setObjectName(objectName + QStringLiteral("Picker"));
    // The picker is announced with the same words its heading shows.
    picker->setAccessibleName(title->text());
    stack->addWidget(picker);
    return part;
}

} // namespace

// The panel asks the model, so the format picker offers exactly what the model accepts for each
// preset.
QList<ImageFormat> ResizeSettingsPanelView::formatsForPreset(ResizePreset preset) {
    return ImageResizeViewModel::allowedFormats(preset);
}

// The switch has no default. Custom breaks out to the slider symbol at the end, and so does any
// preset value the switch does not list.
QString ResizeSettingsPanelView::presetIcon(ResizePreset preset) {
    switch (preset) {
    case ResizePreset::IosAppIcon:
        return QStringLiteral("app.badge");
    case ResizePreset::MacosAppIcon:
        return QStringLiteral("desktopcomputer");
    case ResizePreset::AndroidAppIcon:
        return QStringLiteral("app.badge.fill");
    case ResizePreset::IosImageSet:
        return QStringLiteral("square.stack.3d.up");
    case ResizePreset::AndroidDrawable:
        return QStringLiteral("square.stack.3d.up.fill");
    case ResizePreset::WebResponsive:
        return QStringLiteral("globe");
    case ResizePreset::Custom:
        break;
    }
    return QStringLiteral("slider.horizontal.3");
}

// Only JPEG and WebP answer true; for every other format updateFromModel hides the quality block
// and its divider.
bool ResizeSettingsPanelView::usesQuality(ImageFormat format) {
    return format == ImageFormat::Jpeg || format == ImageFormat::WebP;
}

ResizeSettingsPanelView::ResizeSettingsPanelView(ImageResizeViewModel& model, std::function<void()> chooseOutputFolder,
                                                 QWidget* parent)
    : SettingsPanelFrame(kWidth, parent), m_model(model), m_chooseOutputFolder(std::move(chooseOutputFolder)) {
    setObjectName(QStringLiteral("resizeSettingsPanel"));

    // Each item keeps its preset as an int in its data, so updateFromModel can find the model's
    // preset again with findData.
    addPart(pickerPart(QStringLiteral("preset"), "resize_preset_label", m_preset, this));
    for (const ResizePreset preset : allResizePresets)
        m_preset->addItem(SymbolIcons::icon(presetIcon(preset), colors::accent()), displayName(preset),
                          QVariant::fromValue(static_cast<int>(preset)));
    // Setting the index from the model also fires this signal, so m_updating stops the value from
    // being written back. An index of -1 means the picker is empty or nothing matched, and there
    // is no preset to send.
    connect(m_preset, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating && index >= 0)
            m_model.setSelectedPreset(static_cast<ResizePreset>(m_preset->itemData(index).toInt()));
    });
    addDivider();

    auto* sizes = new QWidget(this);
    sizes->setObjectName(QStringLiteral("outputSizesBlock"));
    auto* sizesStack = new QVBoxLayout(sizes);
    sizesStack->setContentsMargins(0, 0, 0, 0);
    sizesStack->setSpacing(8);
    auto* sizesHeader = new QHBoxLayout;
    sizesHeader->setSpacing(6);
    sizesHeader->addWidget(sectionTitle("resize_output_sizes", sizes));
    m_count = new QLabel(sizes);
    m_count->setObjectName(QStringLiteral("sizeCount"));
    m_count->setFont(textStyles::caption());
    colors::setTextColour(m_count, colors::secondary());
    sizesHeader->addWidget(m_count);
    sizesHeader->addStretch(1);
    sizesStack->addLayout(sizesHeader);
    // The grid is shown, filled and hidden only by updateSizes.
    m_grid = new ResizePreviewGrid(sizes);
    sizesStack->addWidget(m_grid);
    m_addSize = new QPushButton(SymbolIcons::icon(QStringLiteral("plus.circle.fill"), colors::accent()),
                                L("resize_add_custom_size"), sizes);
    m_addSize->setObjectName(QStringLiteral("addCustomSizeButton"));
    m_addSize->setFont(textStyles::caption());
    m_addSize->setIconSize(QSize(12, 12));
    m_addSize->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(m_addSize, &QPushButton::clicked, this, &ResizeSettingsPanelView::openCustomSizeEditor);
    sizesStack->addWidget(m_addSize);
    addPart(sizes);
    addDivider();

    addPart(pickerPart(QStringLiteral("outputFormat"), "resize_output_format", m_format, this));
    // The same guard as the preset picker. Clearing and refilling this picker in updateFromModel
    // fires the signal with -1 and with passing indexes, and none of these may reach the model.
    connect(m_format, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating && index >= 0)
            m_model.setOutputFormat(static_cast<ImageFormat>(m_format->itemData(index).toInt()));
    });
    addDivider();

    m_quality = new QualityBlock("converter_quality_label", [this](double value) { m_model.setQuality(value); }, this);
    m_quality->setObjectName(QStringLiteral("qualityBlock"));
    m_quality->hideEndCaptions();
    addPart(m_quality);
    // The divider is kept so that it can hide together with the quality block.
    m_qualityDivider = addDivider();

    addPart(pickerPart(QStringLiteral("resizeMode"), "resize_resize_mode_label", m_mode, this));
    for (const ResizeMode mode : allResizeModes)
        m_mode->addItem(displayName(mode), QVariant::fromValue(static_cast<int>(mode)));
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating && index >= 0)
            m_model.setResizeMode(static_cast<ResizeMode>(m_mode->itemData(index).toInt()));
    });
    addDivider();

    // Starts with empty fields; updateFromModel gives it the folder and both callbacks.
    m_folder = new OutputFolderPickerView({}, this);
    addPart(m_folder);
    addStretch();

    using Model = ImageResizeViewModel;
    // Each of these model changes leads to a full refresh of every control.
    for (auto signal : {&Model::selectedPresetChanged, &Model::outputFormatChanged, &Model::qualityChanged,
                        &Model::resizeModeChanged, &Model::previewSizesChanged})
        connect(&m_model, signal, this, &ResizeSettingsPanelView::updateFromModel);
    connect(&m_model, &Model::outputFolderChanged, this, &ResizeSettingsPanelView::updateFromModel);
    // The first sync, so the controls show the model's state before any model signal arrives.
    updateFromModel();
}

bool ResizeSettingsPanelView::isQualityShown() const {
    // isHidden is used rather than isVisible, so the answer follows the format even before the
    // panel is on screen.
    return !m_quality->isHidden() && !m_qualityDivider->isHidden();
}

ResizePreviewGrid* ResizeSettingsPanelView::sizeGrid() const {
    // The grid widget always exists; it counts as absent whenever updateSizes hid it for having no
    // sizes.
    return m_model.previewSizes().isEmpty() ? nullptr : m_grid;
}

void ResizeSettingsPanelView::removeSize(const ImageSize& size) {
    const QList<ImageSize>& custom = m_model.customSizes();
    // The match is by id, then the position of that size in the model's custom list goes to the
    // model.
    for (qsizetype i = 0; i < custom.size(); ++i) {
        if (custom[i].id != size.id)
            continue;
        // Read before the removal, while the focus still sits on the grid's remove button.
        const bool fromKeyboard = m_grid->isAncestorOf(QApplication::focusWidget());
        m_model.removeCustomSize(i);
        // The keyboard stays in the grid, on the card that took the removed one's place (else the last
        // card), and goes to the add button when no size is left.
        if (fromKeyboard) {
            const int left = int(m_grid->cards().size());
            // With 4 cards, removing index 1 leaves 3 and the focus lands on button 1, the card
            // that moved up. Removing index 3 gives min(3, 2) = 2, the new last card. With no
            // cards left, the focus goes to the add button.
            QWidget* next = left > 0 ? static_cast<QWidget*>(m_grid->removeButton(std::min(int(i), left - 1))) : m_addSize;
            // removeButton returns nullptr for a card without a button.
            if (next) {
                next->setFocus(Qt::OtherFocusReason);
                focusorder::ensureVisible(next);
            }
        }
        return;
    }
}

void ResizeSettingsPanelView::openCustomSizeEditor() {
    // m_editor is a QPointer, so once the closed editor deletes itself it reads null and the next
    // call makes a new one.
    if (m_editor) {
        m_editor->raise();
        m_editor->activateWindow();
        return;
    }
    // A fresh editor each time, so its fields start empty.
    m_editor = new CustomSizeEditorView(m_model, this);
    m_editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor->setWindowModality(Qt::WindowModal);
    m_editor->open();
}

void ResizeSettingsPanelView::updateFromModel() {
    // Everything up to the reset below changes pickers whose signals would otherwise write the
    // same values back into the model.
    m_updating = true;
    m_preset->setCurrentIndex(m_preset->findData(static_cast<int>(m_model.selectedPreset())));
    const QList<ImageFormat> formats = formatsForPreset(m_model.selectedPreset());
    // The list is rebuilt on each refresh because the allowed formats depend on the preset. If the
    // model's format is not among them, findData gives -1 and the picker shows no choice.
    m_format->clear();
    for (const ImageFormat format : formats)
        m_format->addItem(displayName(format), QVariant::fromValue(static_cast<int>(format)));
    m_format->setCurrentIndex(m_format->findData(static_cast<int>(m_model.outputFormat())));
    m_mode->setCurrentIndex(m_mode->findData(static_cast<int>(m_model.resizeMode())));
    m_updating = false;

    // Set after the guard is lifted, because no picker signal is involved here.
    const bool quality = usesQuality(m_model.outputFormat());
    m_quality->setVisible(quality);
    m_qualityDivider->setVisible(quality);
    m_quality->setValue(m_model.quality());
    updateSizes();

    OutputFolderPickerView::Fields fields;
    fields.outputFolder = m_model.outputFolder();
    // The stored chooser may be an empty function, so it is checked at click time.
    fields.onSelectFolder = [this] {
        if (m_chooseOutputFolder)
            m_chooseOutputFolder();
    };
    // Clearing writes an empty folder to the model, and the model's change signal brings the
    // picker back here.
    fields.onClearFolder = [this] { m_model.setOutputFolder(std::nullopt); };
    m_folder->setFields(std::move(fields));
}

void ResizeSettingsPanelView::updateSizes() {
    const QList<ImageSize>& sizes = m_model.previewSizes();
    const bool custom = m_model.selectedPreset() == ResizePreset::Custom;
    m_count->setVisible(!sizes.isEmpty());
    // The count text gets the number of sizes as its argument; it stays hidden when that number is
    // 0.
    m_count->setText(L("resize_output_sizes_count").arg(sizes.size()));
    m_grid->setVisible(!sizes.isEmpty());
    // Outside the custom preset the action is an empty function, so the grid draws no remove
    // buttons.
    m_grid->setSizes(sizes, custom,
                     custom ? ResizePreviewGrid::RemoveAction([this](const ImageSize& size) { removeSize(size); })
                            : ResizePreviewGrid::RemoveAction());
    m_addSize->setVisible(custom);
}

} // namespace kv
