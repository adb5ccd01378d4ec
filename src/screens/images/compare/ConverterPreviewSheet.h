// SPDX-License-Identifier: MIT
#pragma once

#include "screens/images/compare/ComparePreviewSheet.h"

#include <QObject>
#include <QPointer>

namespace kv {

// The converter's before-and-after comparison of one entry: the labels add each side's format, an input that
// cannot be read leaves its side empty, and only read failures are printed.
class ConverterPreviewSheet : public ComparePreviewSheet {
    Q_OBJECT
public:
    // The converter's model is only held, never read.
    ConverterPreviewSheet(const FileItem& file, QObject* model, QWidget* parent = nullptr);

private:
    QPointer<QObject> m_model;
};

} // namespace kv
