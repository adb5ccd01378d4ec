// SPDX-License-Identifier: MIT
#include "app/MainWindow.h"

#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>

namespace kv {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Kestrovane"));
    auto* splitter = new QSplitter(this);
    auto* sidebar = new QListWidget(splitter);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    auto* detail = new QStackedWidget(splitter);
    detail->setObjectName(QStringLiteral("detail"));
    splitter->addWidget(sidebar);
    splitter->addWidget(detail);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    resize(1100, 720);
}

} // namespace kv
