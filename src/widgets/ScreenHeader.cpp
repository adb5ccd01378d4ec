// SPDX-License-Identifier: MIT
#include "widgets/ScreenHeader.h"

#include "widgets/Appearance.h"
#include "widgets/FocusFrames.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace kv {
namespace {

// A toolbar button whose keyboard focus shows as clearly as the file list's current row: a ring in the accent
// colour, two pixels wide. The style's own focus frame is a pale tint that is hard to see on the bar.
class HeaderButton final : public QToolButton {
public:
    explicit HeaderButton(QWidget* parent) : QToolButton(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QToolButton::paintEvent(event);
        paintFocusRing(*this);
    }
};

} // namespace

ScreenHeader::ScreenHeader(const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("screenHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 14, 12);
    row->setSpacing(6);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("screenTitle"));
    m_title->setFont(textStyles::title());
    row->addWidget(m_title);
    row->addStretch(1);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(4);
    row->addLayout(m_buttons);
}

void ScreenHeader::setTitle(const QString& title) { m_title->setText(title); }

QString ScreenHeader::title() const { return m_title->text(); }

QToolButton* ScreenHeader::addButton(QAction* action) {
    auto* button = new HeaderButton(this);
    button->setObjectName(action->objectName());
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setToolButtonStyle(action->text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    const int icon = QFontMetrics(textStyles::body()).height();
    button->setIconSize(QSize(icon, icon));
    m_buttons->addWidget(button);
    return button;
}

QToolButton* ScreenHeader::buttonFor(const QAction* action) const {
    for (QToolButton* button : findChildren<QToolButton*>()) {
        if (button->defaultAction() == action)
            return button;
    }
    return nullptr;
}

void ScreenHeader::paintEvent(QPaintEvent*) {
    // A hairline under the bar separates it from the screen's content.
    QPainter painter(this);
    painter.setPen(colors::withOpacity(palette().color(QPalette::WindowText), 0.12));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

} // namespace kv
