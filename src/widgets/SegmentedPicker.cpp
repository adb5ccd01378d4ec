// SPDX-License-Identifier: MIT
#include "widgets/SegmentedPicker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

namespace kv {

SegmentedPicker::SegmentedPicker(const QStringList& labels, int width, QWidget* parent) : QWidget(parent) {
    setFixedWidth(width);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Exclusive: checking one button unchecks the one checked before.
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setText(labels[i]);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        button->installEventFilter(this);
        // A button's id is its index, so checkedId() is the chosen index, or -1 while no button is
        // checked, as before the first setCurrentIndex().
        m_group->addButton(button, i);
        row->addWidget(button);
        m_buttons.push_back(button);
    }
    // idClicked fires for a click by the user, not for setChecked(), which is why
    // setCurrentIndex() reports nothing.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) { Q_EMIT activated(index); });
}

int SegmentedPicker::currentIndex() const { return m_group->checkedId(); }

// An index outside 0..count()-1 is ignored and the checked button stays.
void SegmentedPicker::setCurrentIndex(int index) {
    if (index >= 0 && index < count())
        m_buttons[std::size_t(index)]->setChecked(true);
}

QToolButton* SegmentedPicker::button(int index) const {
    return index >= 0 && index < count() ? m_buttons[std::size_t(index)] : nullptr;
}

// At either end (index -1 or count()) nothing moves; otherwise the focus follows the arrow even
// when the button is already chosen.
void SegmentedPicker::choose(int index) {
    if (index < 0 || index >= count())
        return;
    m_buttons[std::size_t(index)]->setFocus(Qt::TabFocusReason);
    // Choosing the current button again neither checks it anew nor emits activated.
    if (index == currentIndex())
        return;
    setCurrentIndex(index);
    Q_EMIT activated(index);
}

bool SegmentedPicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The index of the button that has the key, as its id in the group.
        const int at = m_group->id(qobject_cast<QAbstractButton*>(watched));
        // The arrow is consumed even at an end: on button 0, Left calls choose(-1), which does
        // nothing, and the focus stays put.
        if (key == Qt::Key_Left || key == Qt::Key_Up) {
            choose(at - 1);
            return true;
        }
        if (key == Qt::Key_Right || key == Qt::Key_Down) {
            choose(at + 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv
