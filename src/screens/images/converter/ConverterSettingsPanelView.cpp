// SPDX-License-Identifier: MIT
#include "screens/images/converter/ConverterSettingsPanelView.h"

#include "platform/Localization.h"
#include "screens/images/common/ImageToolWiring.h"
#include "widgets/Appearance.h"
#include "widgets/OutputFolderPickerView.h"
#include "workflows/ImageConverterViewModel.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {
namespace {

// Builds the titled target-format block and hands the combo box back through `picker`, so the
// caller can wire the box while adding only the outer widget as a part.
QWidget* targetFormatPart(QComboBox*& picker, QWidget* parent) {
    auto* part = new QWidget(parent);
    part->setObjectName(QStringLiteral("targetFormatBlock"));
    auto* stack = new QVBoxLayout(part);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    QFont titleFont = textStyles::subheadline();
    titleFont.setWeight(QFont::Medium);
    auto* title = new QLabel(L("converter_target_format"), part);
    title->setFont(titleFont);
    stack->addWidget(title);
    picker = new QComboBox(part);
    picker->setObjectName(QStringLiteral("targetFormatPicker"));
    // Items follow allImageFormats order and carry each format's int value as item data, which
    // updateFromModel looks up with findData and the index handler casts back.
    for (const ImageFormat format : allImageFormats)
        picker->addItem(displayName(format), QVariant::fromValue(static_cast<int>(format)));
    // Screen readers announce the picker by the visible title's text.
    picker->setAccessibleName(title->text());
    stack->addWidget(picker);
    return part;
}

} // namespace

bool ConverterSettingsPanelView::usesQuality(ImageFormat format) {
    // Bit i stands for the i-th format in declared order; TIFF (4) and BMP (5) write without a quality.
    constexpr unsigned mask = 0xCF;
    // The shift brings the format's bit to the bottom: for TIFF at 4, 0xCF >> 4 is 0xC, whose low
    // bit is 0, so the result is false.
    return (mask >> static_cast<unsigned>(format)) & 1u;
}

ConverterSettingsPanelView::ConverterSettingsPanelView(ImageConverterViewModel& model,
                                                       std::function<void()> chooseOutputFolder, QWidget* parent)
    : SettingsPanelFrame(kWidth, parent), m_model(model), m_chooseOutputFolder(std::move(chooseOutputFolder)) {
    addPart(targetFormatPart(m_format, this));
    // m_updating drops the change made by updateFromModel itself, so setting the picker from the
    // model does not write the same format back; index -1 comes when findData finds nothing and
    // the box is cleared.
    connect(m_format, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating || index < 0)
            return;
        m_model.setTargetFormat(static_cast<ImageFormat>(m_format->itemData(index).toInt()));
    });
    addDivider();
    m_metadata = new ToggleBlock("converter_preserve_metadata", "converter_preserve_metadata_description",
                                 [this](bool on) { m_model.setPreserveMetadata(on); }, this);
    m_metadata->setObjectName(QStringLiteral("preserveMetadataBlock"));
    addPart(m_metadata);
    addDivider();
    m_quality = new QualityBlock("converter_quality_label", [this](double value) { m_model.setQuality(value); }, this);
    m_quality->setObjectName(QStringLiteral("qualityBlock"));
    addPart(m_quality);
    // The divider under the quality block is kept so it hides with the block; otherwise a format
    // without quality would leave two dividers in a row.
    m_qualityDivider = addDivider();
    m_replace = new ToggleBlock("config_replace_original_label", "config_replace_original_description",
                                [this](bool on) { m_model.setReplaceOriginal(on); }, this);
    m_replace->setObjectName(QStringLiteral("replaceOriginalBlock"));
    addPart(m_replace);
    addDivider();
    m_folder = new OutputFolderPickerView({}, this);
    addPart(m_folder);
    addStretch();
    addFormatsFooter(QT_TRID_NOOP("PNG, JPEG, HEIC, WebP, TIFF, BMP, SVG, ICO"));

    using Model = ImageConverterViewModel;
    // Any of the five signals refreshes every control, so the quality block follows a format
    // change made anywhere, not only in the picker.
    connect(&m_model, &Model::targetFormatChanged, this, &ConverterSettingsPanelView::updateFromModel);
    connect(&m_model, &Model::preserveMetadataChanged, this, &ConverterSettingsPanelView::updateFromModel);
    connect(&m_model, &Model::qualityChanged, this, &ConverterSettingsPanelView::updateFromModel);
    connect(&m_model, &Model::replaceOriginalChanged, this, &ConverterSettingsPanelView::updateFromModel);
    connect(&m_model, &Model::outputFolderChanged, this, &ConverterSettingsPanelView::updateFromModel);
    updateFromModel();
}

bool ConverterSettingsPanelView::isQualityShown() const {
    // isHidden reads each widget's own flag, not its ancestors', so this answers correctly before
    // the panel is on screen; true only when neither is hidden.
    return !m_quality->isHidden() && !m_qualityDivider->isHidden();
}

void ConverterSettingsPanelView::updateFromModel() {
    // Guards only the picker: the flag is cleared again before the toggles and the quality are
    // set.
    m_updating = true;
    m_format->setCurrentIndex(m_format->findData(static_cast<int>(m_model.targetFormat())));
    m_updating = false;
    m_metadata->setChecked(m_model.preserveMetadata());
    const bool quality = usesQuality(m_model.targetFormat());
    m_quality->setVisible(quality);
    m_qualityDivider->setVisible(quality);
    // The value is set even while the block is hidden, so switching to a format that uses quality
    // shows the stored value at once.
    m_quality->setValue(m_model.quality());
    m_replace->setChecked(m_model.replaceOriginal());
    m_folder->setFields(outputFolderFields(m_model, m_model.replaceOriginal(), m_chooseOutputFolder));
}

} // namespace kv
