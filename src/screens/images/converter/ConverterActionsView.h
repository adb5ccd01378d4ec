// SPDX-License-Identifier: MIT
#pragma once

#include "screens/images/compress/CompressActionsView.h"

namespace kv {

// The actions of one converter row: the same preview and reveal buttons as a compress row, both waiting for
// the entry's output; the preview opens the converter's comparison.
class ConverterActionsView : public CompressActionsView {
    Q_OBJECT
public:
    ConverterActionsView(const FileItem& file, Action onPreview, Action onRevealInFinder, QWidget* parent = nullptr)
        : CompressActionsView(file, std::move(onPreview), std::move(onRevealInFinder), parent) {
        setObjectName(QStringLiteral("converterActions"));
    }
};

} // namespace kv
