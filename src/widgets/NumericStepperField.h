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
// caller's getter and setter, and the field keeps nothing of its own. What is typed reaches the caller as it
// is typed and stays in the field as typed: a number outside the range is not brought into it (the action
// that uses the number checks it and says so, see setProblem), and a number written with the locale's group
// separators ("1,000") counts. Only the stepper keeps to the range.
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

    // What a number caller is given for a text that holds no number (empty, letters): the value just below
    // the range, which any check of the range refuses like another out-of-range value. The field keeps
    // showing the text.
    std::int64_t notANumberValue() const;

    // The number the stepper starts from: the caller's number, or the caller's text read strictly (the
    // lower bound when it is empty or not a number).
    std::int64_t currentValue() const;
    // One stepper move by delta, kept within the range, from what the field shows.
    void stepBy(int delta);
    // Shows the caller's current value again; call when the value changed elsewhere. A field whose text
    // already stands for that value keeps it as typed.
    void refresh();

    // Says under the field what is wrong with its value (red, wrapping); an empty text hides the line.
    void setProblem(const QString& text);

    QLineEdit* textField() const { return m_field; }
    StepperControl* stepper() const { return m_stepper; }
    QLabel* problemLabel() const { return m_problem; }

private:
    NumericStepperField(const QString& label, Range range, TextFieldWidth width, QWidget* parent);
    void writeTyped(const QString& typed);
    void showValue();
    void updateStepper();
    // Whether the field's text stands for what the caller holds (as typed, or as the field would show it).
    bool showsCallersValue() const;
    void setCurrentValue(std::int64_t value);
    QString shownText() const;

    std::optional<NumberBinding> m_number;
    std::optional<TextBinding> m_text;
    Range m_range;
    std::int64_t m_fallback = 0;
    QLineEdit* m_field = nullptr;
    StepperControl* m_stepper = nullptr;
    QLabel* m_problem = nullptr;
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
