// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QToolButton;

namespace kv {

// A row of joined buttons of which exactly one is chosen, for a setting with two or three choices. It keeps
// no value of its own beyond which button shows as chosen; a choice by the user is reported by `activated`.
// Keyboard: Tab reaches the chosen button, the arrow keys move between the choices and choose.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    SegmentedPicker(const QStringList& labels, int width, QWidget* parent = nullptr);

    int currentIndex() const;
    // Shows a choice made elsewhere; reports nothing.
    void setCurrentIndex(int index);
    QToolButton* button(int index) const;
    int count() const { return int(m_buttons.size()); }

Q_SIGNALS:
    void activated(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(int index);

    QButtonGroup* m_group;
    std::vector<QToolButton*> m_buttons;
};

} // namespace kv
