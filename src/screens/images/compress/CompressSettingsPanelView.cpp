// SPDX-License-Identifier: MIT
#include "screens/images/compress/CompressSettingsPanelView.h"

#include "screens/images/common/ImageToolWiring.h"
#include "widgets/OutputFolderPickerView.h"
#include "workflows/ImageCompressViewModel.h"

#include <QtGlobal>

namespace kv {

CompressSettingsPanelView::CompressSettingsPanelView(ImageCompressViewModel& model,
                                                     std::function<void()> chooseOutputFolder, QWidget* parent)
    : SettingsPanelFrame(kWidth, parent), m_model(model), m_chooseOutputFolder(std::move(chooseOutputFolder)) {
    // Each control's callback only writes into the model; what the control then shows is set again
    // by updateFromModel when the model signals the change.
    m_quality = new QualityBlock("config_quality_label", [this](double value) { m_model.setCompressionQuality(value); },
                                 this);
    addPart(m_quality);
    addDivider();
    m_replace = new ToggleBlock("config_replace_original_label", "config_replace_original_description",
                                [this](bool on) { m_model.setReplaceOriginal(on); }, this);
    m_replace->setObjectName(QStringLiteral("replaceOriginalBlock"));
    addPart(m_replace);
    addDivider();
    // Starts with empty fields; the updateFromModel call at the end of the constructor fills them.
    m_folder = new OutputFolderPickerView({}, this);
    addPart(m_folder);
    addStretch();
    addFormatsFooter(QT_TRID_NOOP("PNG, JPEG, HEIC, HEIF, WebP"));

    // All three signals lead to the same full refresh, so a change of replaceOriginal also
    // rebuilds the folder fields, which are built from it.
    connect(&m_model, &ImageCompressViewModel::compressionQualityChanged, this,
            &CompressSettingsPanelView::updateFromModel);
    connect(&m_model, &ImageCompressViewModel::replaceOriginalChanged, this,
            &CompressSettingsPanelView::updateFromModel);
    connect(&m_model, &ImageCompressViewModel::outputFolderChanged, this, &CompressSettingsPanelView::updateFromModel);
    // Sets every control from the model's stored values so the panel does not start from the
    // controls' own defaults.
    updateFromModel();
}

void CompressSettingsPanelView::updateFromModel() {
    m_quality->setValue(m_model.compressionQuality());
    m_replace->setChecked(m_model.replaceOriginal());
    // The folder fields are made again on every refresh rather than patched, since they depend on
    // both the folder and the replace setting.
    m_folder->setFields(outputFolderFields(m_model, m_model.replaceOriginal(), m_chooseOutputFolder));
}

} // namespace kv
