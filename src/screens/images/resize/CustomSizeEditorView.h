// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ResizeTypes.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class ImageResizeViewModel;

// The sheet in which the user defines one output size of the custom preset: a name and a width, a height,
// both, or a scale. The add button is enabled only for an entry the model will take; adding hands the size
// to the model and closes the sheet, cancel closes it without a change.
class CustomSizeEditorView : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    struct Entry {
        QString name;
        QString width;
        QString height;
        QString scale;
    };

    explicit CustomSizeEditorView(ImageResizeViewModel& model, QWidget* parent = nullptr);

    // A sign and decimal digits only (blanks around are ignored), within 64 bits.
    static std::optional<std::int64_t> wholeNumber(const QString& text);
    // The whole text as a C-locale floating-point number (blanks around are ignored).
    static std::optional<double> decimalNumber(const QString& text);
    // The size the entry stands for: the trimmed name, the sides that are positive whole numbers, the scale
    // when it reads as a number; nothing when the entry names no usable combination or the model would
    // refuse the size (an unsafe name, a side or scale out of range).
    static std::optional<ImageSize> sizeFor(const Entry& entry);

    // Why the entry gives no size, naming the field and its bounds; empty when it gives one.
    static QString problem(const Entry& entry);

    Entry entry() const;
    bool isValid() const { return sizeFor(entry()).has_value(); }
    // Adds the entry's size to the model and closes; does nothing while the entry is not valid.
    void addSize();

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* widthField() const { return m_width; }
    QLineEdit* heightField() const { return m_height; }
    QLineEdit* scaleField() const { return m_scale; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* problemText() const { return m_problem; }

private:
    void updateAddButton();

    ImageResizeViewModel& m_model;
    QLineEdit* m_name;
    QLineEdit* m_width;
    QLineEdit* m_height;
    QLineEdit* m_scale;
    QLabel* m_problem;
    QPushButton* m_add;
    QPushButton* m_cancel;
};

} // namespace kv
