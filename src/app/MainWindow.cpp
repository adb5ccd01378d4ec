// SPDX-License-Identifier: MIT
#include "app/MainWindow.h"

#include "app/ScreenFactory.h"
#include "app/SidebarView.h"
#include "platform/Localization.h"
#include "widgets/Appearance.h"
#include "widgets/FocusOrder.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

namespace kv {
namespace {

// A menu title or item the keyboard reaches with Alt and its first letter, unless its text names a letter
// of its own ("&").
QString withMnemonic(const QString& text) {
    return text.contains(QLatin1Char('&')) ? text : QLatin1Char('&') + text;
}

} // namespace

MainWindow::MainWindow(const ScreenContext& context, const ScreenFactory& screens, SelectionMemory::Clock clock,
                       Commands commands, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_screens(screens),
      m_memory(context.preferences, std::move(clock)), m_commands(std::move(commands)) {
    setAttribute(Qt::WA_DeleteOnClose);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("mainSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);

    m_sidebar = new SidebarView(splitter);
    QPalette sidebarPalette = m_sidebar->palette();
    sidebarPalette.setColor(QPalette::Base, palette().color(QPalette::Window).darker(104));
    m_sidebar->setPalette(sidebarPalette);

    m_detail = new QWidget(splitter);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setBackgroundRole(QPalette::Base);
    m_detail->setAutoFillBackground(true);
    auto* detailLayout = new QVBoxLayout(m_detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);

    splitter->addWidget(m_sidebar);
    splitter->addWidget(m_detail);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 860});
    setCentralWidget(splitter);
    // Room for the sidebar at its ideal width beside every tool's screen: a 280-point settings panel and a
    // table whose names, state and row buttons all fit without sideways scrolling. The sidebar then keeps one
    // width whichever tool is shown; were a screen to need more, the splitter would take it from the sidebar
    // and the window would shift as the tool changes.
    setMinimumSize(1000, 560);
    resize(1100, 720);

    connect(m_sidebar, &SidebarView::itemChosen, this, &MainWindow::select);

    // Ctrl+1 to Ctrl+5 follow the sidebar from top to bottom.
    const QList<SidebarItem> order = sidebarOrder();
    for (int i = 0; i < order.size(); ++i) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), this);
        shortcut->setContext(Qt::WindowShortcut);
        const SidebarItem item = order.at(i);
        connect(shortcut, &QShortcut::activated, this, [this, item] { select(item); });
    }
    buildMenus();

    // The window opens on the tool remembered from the last week; a restored tool other than the first one
    // is a change, which renews the remembered time.
    const SidebarItem restored = m_memory.restoreSelection();
    if (restored != m_selected) {
        m_selected = restored;
        m_memory.persistSelection(restored);
    }
    m_sidebar->setSelectedItem(m_selected);
    showScreen();
}

void MainWindow::select(SidebarItem item) {
    if (item == m_selected) {
        m_sidebar->setSelectedItem(item);
        return;
    }
    m_selected = item;
    m_memory.persistSelection(item);
    m_sidebar->setSelectedItem(item);
    showScreen();
}

void MainWindow::showScreen() {
    // Each selection gets a new screen; the one shown before goes. The keyboard it held goes to the sidebar,
    // where the tool was chosen, rather than nowhere.
    if (m_screen) {
        QWidget* focus = QApplication::focusWidget();
        const bool heldFocus = focus && m_screen->isAncestorOf(focus);
        m_screen->hide();
        m_screen->deleteLater();
        if (heldFocus)
            m_sidebar->setFocus(Qt::OtherFocusReason);
    }
    m_screen = m_screens.create(m_selected, m_context, m_detail);
    m_detail->layout()->addWidget(m_screen);
    m_screen->show();
    setWindowTitle(title(m_selected));
}

bool MainWindow::focusNextPrevChild(bool next) {
    if (focusorder::moveFocus(centralWidget(), next, true))
        return true;
    // Nothing has the keyboard yet: Tab starts at the sidebar, Shift+Tab at the last control.
    if (!QApplication::focusWidget() || QApplication::focusWidget() == this) {
        const QList<QWidget*> stops = focusorder::tabStops(centralWidget());
        if (!stops.isEmpty()) {
            QWidget* first = next ? stops.first() : stops.last();
            first->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QMainWindow::focusNextPrevChild(next);
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(withMnemonic(L("menu_file")));
    QAction* newWindow = file->addAction(withMnemonic(L("menu_new_window")));
    newWindow->setShortcut(QKeySequence::New);
    connect(newWindow, &QAction::triggered, this, [this] {
        if (m_commands.newWindow)
            m_commands.newWindow();
    });
    QAction* closeWindow = file->addAction(withMnemonic(L("menu_close_window")));
    closeWindow->setShortcut(QKeySequence::Close);
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    file->addSeparator();
    QAction* quit = file->addAction(withMnemonic(L("menu_quit")));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    QMenu* help = menuBar()->addMenu(withMnemonic(L("menu_help")));
    QAction* about = help->addAction(withMnemonic(L("about_window_title")));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [this] {
        if (m_commands.showAbout)
            m_commands.showAbout();
    });
}

} // namespace kv
