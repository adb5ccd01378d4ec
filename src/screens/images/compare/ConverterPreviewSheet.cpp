// SPDX-License-Identifier: MIT
#include "screens/images/compare/ConverterPreviewSheet.h"

namespace kv {
namespace {

// Asks the base for format lines in the labels and a separate prefix for each side's read failure;
// showInputError and verbose stay at the Style defaults.
ComparePreviewSheet::Style converterStyle() {
    ComparePreviewSheet::Style style;
    style.formatLines = true;
    style.logTag = "ConverterPreviewSheet";
    style.inputErrorLine = "Error loading original image: ";
    style.outputErrorLine = "Error loading converted image: ";
    return style;
}

} // namespace

// The model sits in a QPointer, which reads null once the model is destroyed.
ConverterPreviewSheet::ConverterPreviewSheet(const FileItem& file, QObject* model, QWidget* parent)
    : ComparePreviewSheet(file, converterStyle(), parent), m_model(model) {
    setObjectName(QStringLiteral("converterPreviewSheet"));
}

} // namespace kv
