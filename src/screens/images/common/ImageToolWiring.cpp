// SPDX-License-Identifier: MIT
#include "screens/images/common/ImageToolWiring.h"

#include "screens/frame/FileIntake.h"
#include "workflows/ImageWorkflowModel.h"

namespace kv {

// Every lambda captures `model` by reference, so the model must outlive the config and anything
// that keeps these callbacks.
void wireImageWorkflow(FileListScreen::Config& config, ImageWorkflowModel& model, const QStringList& contentTypes) {
    FileListScreen::Intake intake;
    intake.contentTypes = contentTypes;
    intake.skipOutputs = true;
    intake.addFiles = [&model](const QStringList& paths) { model.addFiles(paths); };
    config.intake = intake;
    // The entries asked about leave; entries another window added meanwhile stay, with their jobs.
    config.clearAll = [&model](const QList<QUuid>& askedAbout) { model.removeFiles(askedAbout); };
    config.dragFile = [](const FileItem& item) { return intake::dragSource(item); };
    // Each time the screen appears, entries whose files no longer exist are dropped from the
    // model.
    config.onAppear = [&model] { model.removeNonExistentFiles(); };
    config.setOutputFolder = [&model](const QString& folder) { model.setOutputFolder(folder); };
    config.outputFolder = [&model] { return model.outputFolder(); };
}

void followImageList(FileListScreen& screen, ImageWorkflowModel& model) {
    FileListStore& list = model.fileList();
    // The screen is the context of each connection, so the connections end when either the list or
    // the screen is destroyed.
    QObject::connect(&list, &FileListStore::itemChanged, &screen, &FileListScreen::refreshRow);
    QObject::connect(&list, &FileListStore::appended, &screen, &FileListScreen::refreshAppended);
    QObject::connect(&list, &FileListStore::reset, &screen, &FileListScreen::refresh);
}

OutputFolderPickerView::Fields outputFolderFields(ImageWorkflowModel& model, bool replaceOriginal,
                                                  std::function<void()> chooseFolder) {
    OutputFolderPickerView::Fields fields;
    fields.outputFolder = model.outputFolder();
    // An empty `chooseFolder` is tolerated, and selecting a folder then does nothing.
    fields.onSelectFolder = [chooseFolder = std::move(chooseFolder)] {
        if (chooseFolder)
            chooseFolder();
    };
    fields.onClearFolder = [&model] { model.setOutputFolder(std::nullopt); };
    fields.replaceOriginal = replaceOriginal;
    // Choosing to replace the originals also shows the picker as disabled.
    fields.isDisabled = replaceOriginal;
    return fields;
}

} // namespace kv
