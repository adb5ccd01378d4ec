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

// Keeps the screen's table in step with the model's list row by row: a finished job updates its own row, new
// files are appended, and only a replaced list (clear all, pruning) is compared as a whole.
void followImageList(FileListScreen& screen, ImageWorkflowModel& model);

// The output-folder row of a settings panel for a tool that can also replace its originals.
OutputFolderPickerView::Fields outputFolderFields(ImageWorkflowModel& model, bool replaceOriginal,
                                                  std::function<void()> chooseFolder);

} // namespace kv
