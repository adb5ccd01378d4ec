// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QSlider;
class QVBoxLayout;

namespace kv {

// The frame every tool's settings panel shares: a fixed-width column on the control background, headed by
// the settings symbol and title, parts separated by dividers, and an optional footer that stays at the
// bottom. The width holds at every window size: the file list beside it gives way instead. When the window is too short for every part, the column scrolls as a whole; no part is squeezed
// or clipped. The panel itself holds no settings; its parts write straight into the tool's model.
class SettingsPanelFrame : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPanelFrame(int width, QWidget* parent = nullptr);

    void addPart(QWidget* part);
    // The divider added, for a part that shows and hides with it.
    QWidget* addDivider();
    // Everything added after this sits at the bottom of the panel.
    void addStretch();
    // Divider, then "supported formats" and the literal list (a key that shows as it stands).
    void addFormatsFooter(const char* formatsKey);

    QSize sizeHint() const override;
    // Inside a screen's own scroll area the panel leaves the scrolling to it and asks for its whole height.
    QSize minimumSizeHint() const override;

    // The scrolling area and the column inside it.
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* content() const { return m_content; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isInsideScrollArea() const;

    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_column;
    const int m_width;
};

// A two-state switch drawn as a sliding knob, as settings panels show on/off options.
class SwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};

// A 0-100 quality setting: its label and the value as a percentage in an accent pill, a slider in steps of
// 1, and the low and high ends named under it.
class QualityBlock : public QWidget {
    Q_OBJECT
public:
    QualityBlock(const char* labelKey, std::function<void(double)> onChange, QWidget* parent = nullptr);

    // Shows a value set elsewhere; its whole part (truncated) is what the slider and the label show.
    void setValue(double value);
    QSlider* slider() const { return m_slider; }
    QString valueText() const;
    // Leaves out the low and high captions under the slider (a title row and the slider only).
    void hideEndCaptions();

private:
    std::function<void(double)> m_onChange;
    QLabel* m_value;
    QSlider* m_slider;
    QWidget* m_ends = nullptr;
    bool m_updating = false;
};

// An on/off setting: a switch beside a title and a one-line description.
class ToggleBlock : public QWidget {
    Q_OBJECT
public:
    ToggleBlock(const char* titleKey, const char* descriptionKey, std::function<void(bool)> onChange,
                QWidget* parent = nullptr);

    void setChecked(bool checked);
    SwitchButton* toggle() const { return m_switch; }

private:
    std::function<void(bool)> m_onChange;
    SwitchButton* m_switch;
    bool m_updating = false;
};

} // namespace kv
