// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace kv {

class StepperControl;

// A labelled whole-number input: a text field and a stepper side by side. It edits either a number the
// caller holds or a text the caller holds that is meant to contain a number; every effect goes through the
// caller's getter and setter, and the field keeps nothing of its own. A typed value is written as it is typed,
// brought into the range, so the caller never receives a number outside it; when the edit ends (Return or
// leaving the field) the field shows the value the caller holds.
class NumericStepperField : public QWidget {
    Q_OBJECT
public:
    struct Range {
        std::int64_t lower = 0;
        std::int64_t upper = 0;
    };

    // Either a fixed width in points or as wide as the row allows.
    struct TextFieldWidth {
        std::optional<double> points;
        static TextFieldWidth fixed(double points) { return {points}; }
        static TextFieldWidth flexible() { return {}; }
    };

    struct NumberBinding {
        std::function<std::int64_t()> get;
        std::function<void(std::int64_t)> set;
    };

    struct TextBinding {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };

    NumericStepperField(const QString& label, NumberBinding value, Range range, TextFieldWidth width,
                        QWidget* parent = nullptr);
    // fallbackValue: what the text becomes when a missing text would be written.
    NumericStepperField(const QString& label, TextBinding text, Range range, TextFieldWidth width,
                        std::int64_t fallbackValue, QWidget* parent = nullptr);

    // Strict base-10 whole number: an optional single sign, then ASCII digits only, fitting in 64 bits.
    static std::optional<std::int64_t> parseWholeNumber(const QString& text);

    // The number the stepper starts from: the caller's number, or the caller's text read strictly (the
    // lower bound when it is empty or not a number).
    std::int64_t currentValue() const;
    // One stepper move by delta, kept within the range. A pending edit in the field is committed first.
    void stepBy(int delta);
    // Shows the caller's current value again; call when the value changed elsewhere.
    void refresh();

    QLineEdit* textField() const { return m_field; }
    StepperControl* stepper() const { return m_stepper; }

private:
    NumericStepperField(const QString& label, Range range, TextFieldWidth width, QWidget* parent);
    void writeTyped(const QString& typed);
    void commit();
    void showValue();
    void updateStepper();
    bool isShowingTypedValue() const;
    // A number typed in the user's locale (or plain digits); none for an empty or unreadable text.
    static std::optional<std::int64_t> typedNumber(const QString& typed);
    void setCurrentValue(std::int64_t value);
    std::int64_t clamped(std::int64_t value) const;
    QString shownText() const;

    std::optional<NumberBinding> m_number;
    std::optional<TextBinding> m_text;
    Range m_range;
    std::int64_t m_fallback = 0;
    QLineEdit* m_field = nullptr;
    StepperControl* m_stepper = nullptr;
};

// The two small arrow buttons of a stepper, stacked. Holding a button repeats.
class StepperControl : public QWidget {
    Q_OBJECT
public:
    explicit StepperControl(QWidget* parent = nullptr);

    void setUpEnabled(bool enabled);
    void setDownEnabled(bool enabled);
    bool isUpEnabled() const { return m_upEnabled; }
    bool isDownEnabled() const { return m_downEnabled; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void stepped(int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_pressed = 0; // +1 up, -1 down, 0 none
    int m_repeatTimer = 0;
    bool m_upEnabled = true;
    bool m_downEnabled = true;
};

} // namespace kv
