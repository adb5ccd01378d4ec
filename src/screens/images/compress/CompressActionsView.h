// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/RowActionButtons.h"

namespace kv {

// The actions of one compress row: preview (the before-and-after comparison) and reveal the output in the
// file manager. Both wait for the entry's output.
class CompressActionsView : public RowActionButtons {
    Q_OBJECT
public:
    using Action = std::function<void(const FileItem&)>;
    CompressActionsView(const FileItem& file, Action onPreview, Action onRevealInFinder, QWidget* parent = nullptr);
};

} // namespace kv
