// SPDX-License-Identifier: MIT
#include "screens/images/compare/CompressPreviewSheet.h"

#include "platform/Log.h"
#include "workflows/ImageCompressViewModel.h"

namespace kv {
namespace {

ComparePreviewSheet::Style compressStyle() {
    ComparePreviewSheet::Style style;
    style.showInputError = true;
    style.verbose = true;
    style.logTag = "CompressPreviewSheet";
    return style;
}

// The first line must come before anything the base prints while it is built.
const FileItem& announced(const FileItem& file) {
    log::typed(log::Marker::Step, "CompressPreviewSheet", QStringLiteral("Initialized for file: ") + file.name);
    return file;
}

} // namespace

CompressPreviewSheet::CompressPreviewSheet(const FileItem& file, ImageCompressViewModel* model, QWidget* parent)
    : ComparePreviewSheet(announced(file), compressStyle(), parent), m_model(model) {
    setObjectName(QStringLiteral("compressPreviewSheet"));
}

} // namespace kv
