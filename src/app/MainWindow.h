// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>

namespace kv {

// The application's main window: a sidebar of tools beside the selected tool's screen.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace kv
