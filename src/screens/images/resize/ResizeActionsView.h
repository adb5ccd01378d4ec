// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/RowActionButtons.h"

namespace kv {

// The actions of one resize row: reveal the job's output folder, shown only once the entry has completed.
class ResizeActionsView : public RowActionButtons {
    Q_OBJECT
public:
    using Action = std::function<void(const FileItem&)>;
    ResizeActionsView(const FileItem& file, Action onRevealInFinder, QWidget* parent = nullptr);
};

} // namespace kv
