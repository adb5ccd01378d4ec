// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace kv {

// The bar at the top of a tool screen: the screen's title at the leading edge and its toolbar buttons at the
// trailing edge. A button follows its action (enabled, checked, tooltip) and carries its name; an action
// without text shows its icon alone.
class ScreenHeader : public QWidget {
    Q_OBJECT
public:
    explicit ScreenHeader(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    QToolButton* addButton(QAction* action);
    // The button of an action; nullptr when the bar has none.
    QToolButton* buttonFor(const QAction* action) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QHBoxLayout* m_buttons;
};

} // namespace kv
