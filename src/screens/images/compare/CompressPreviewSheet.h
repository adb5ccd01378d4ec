// SPDX-License-Identifier: MIT
#pragma once

#include "screens/images/compare/ComparePreviewSheet.h"

#include <QPointer>

namespace kv {

class ImageCompressViewModel;

// The compress tool's before-and-after comparison of one entry. It prints each loading step, and says so in
// the picture when the input cannot be read.
class CompressPreviewSheet : public ComparePreviewSheet {
    Q_OBJECT
public:
    // The model is only held, never read: the sheet shows the entry as it was when the sheet opened.
    CompressPreviewSheet(const FileItem& file, ImageCompressViewModel* model, QWidget* parent = nullptr);

private:
    QPointer<ImageCompressViewModel> m_model;
};

} // namespace kv
