// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/FileListScreen.h"
#include "widgets/OutputFolderPickerView.h"

#include <QStringList>

#include <functional>

namespace kv {

class ImageWorkflowModel;

// What the compress and converter screens wire the same way to their model: intake of the given content types
// (outputs of the tool refused), clear all, drag-out of outputs, pruning on appear and the chosen output folder.
void wireImageWorkflow(FileListScreen::Config& config, ImageWorkflowModel& model, const QStringList& contentTypes);

// The output-folder row of a settings panel for a tool that can also replace its originals.
OutputFolderPickerView::Fields outputFolderFields(ImageWorkflowModel& model, bool replaceOriginal,
                                                  std::function<void()> chooseFolder);

} // namespace kv
