// SPDX-License-Identifier: MIT
#include "screens/frame/RowActionButtons.h"

#include "platform/Localization.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QToolButton>

namespace kv {
namespace {

// Builds a row of symbol-only tool buttons from a list of Button specs, one widget per spec at the
// same index, so m_buttons and m_widgets are read side by side by index. The constructor wires
// each click to the spec's action. setFile replaces the row's entry, and apply re-runs each
// availability rule to enable, disable or hide the matching widget. addActionsTo repeats the
// available actions as menu entries, and widthFor measures the room a column of buttons needs.
constexpr int kSideMargin = 6;
constexpr int kSpacing = 8;

// The symbol is as tall as a line of body text, so the buttons follow the body text style's size.
int symbolSide() { return QFontMetrics(textStyles::body()).height(); }

// A symbol-only button as every row shows it.
void shapeButton(QToolButton& button) {
    button.setAutoRaise(true);
    button.setIconSize(QSize(symbolSide(), symbolSide()));
}

} // namespace

RowActionButtons::RowActionButtons(const FileItem& file, std::vector<Button> buttons, QWidget* parent)
    : RowActionsView(parent), m_file(file), m_buttons(std::move(buttons)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    row->setSpacing(kSpacing);
    const int side = symbolSide();
    for (const Button& spec : m_buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(spec.objectName);
        shapeButton(*button);
        // The table is one Tab stop, however long the list: the keyboard reaches these actions through the
        // current row's menu, and a click leaves the keyboard on the table.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        QIcon icon;
        const QColor enabled = colors::accent();
        const QColor disabled = colors::withOpacity(colors::secondary(), 0.5);
        icon.addPixmap(SymbolIcons::icon(spec.symbol, enabled).pixmap(QSize(side, side), devicePixelRatioF()),
                       QIcon::Normal);
        icon.addPixmap(SymbolIcons::icon(spec.symbol, disabled).pixmap(QSize(side, side), devicePixelRatioF()),
                       QIcon::Disabled);
        button->setIcon(icon);
        if (spec.helpKey) {
            button->setToolTip(L(spec.helpKey));
            button->setAccessibleName(L(spec.helpKey));
        }
        // The lambda reads m_file when it runs, so after setFile a click passes the new entry, not
        // the one the row was built with.
        const std::function<void(const FileItem&)> action = spec.action;
        connect(button, &QToolButton::clicked, this, [this, action] {
            if (action)
                action(m_file);
        });
        row->addWidget(button);
        m_widgets.push_back(button);
    }
    row->addStretch(1);
    // Runs the rules once so that a new row starts with each button already enabled or hidden as
    // its entry calls for.
    apply();
}

void RowActionButtons::setFile(const FileItem& file) {
    m_file = file;
    apply();
}

void RowActionButtons::apply() {
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        // A spec with no rule counts as available.
        const bool available = !m_buttons[i].available || m_buttons[i].available(m_file);
        if (m_buttons[i].hideWhenUnavailable)
            m_widgets[i]->setVisible(available);
        m_widgets[i]->setEnabled(available);
    }
}

void RowActionButtons::addActionsTo(QMenu& menu) const {
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& spec = m_buttons[i];
        // Unavailable actions are left out of the menu entirely, whether or not their button is
        // hidden or only disabled.
        if (spec.available && !spec.available(m_file))
            continue;
        QAction* action = menu.addAction(m_widgets[i]->icon(), spec.helpKey ? L(spec.helpKey) : QString());
        action->setObjectName(spec.objectName);
        const std::function<void(const FileItem&)> run = spec.action;
        // Unlike the buttons, a menu action keeps a copy of the entry as it was when the menu was
        // filled.
        const FileItem file = m_file;
        connect(action, &QAction::triggered, &menu, [run, file] {
            if (run)
                run(file);
        });
    }
}

int RowActionButtons::widthFor(int buttons) {
    if (buttons <= 0)
        return 2 * kSideMargin;
    // Measures a throwaway button shaped like the real ones; for example, with a 30-pixel hint,
    // two buttons need 6 + 30 + 8 + 30 + 6 = 80 pixels.
    QToolButton sample;
    shapeButton(sample);
    return 2 * kSideMargin + buttons * sample.sizeHint().width() + (buttons - 1) * kSpacing;
}

// The first widget with that object name, or nullptr when none has it.
QToolButton* RowActionButtons::button(const QString& objectName) const {
    for (QToolButton* button : m_widgets) {
        if (button->objectName() == objectName)
            return button;
    }
    return nullptr;
}

} // namespace kv
