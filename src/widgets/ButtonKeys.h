// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace kv {

// Return and Enter press the focused button, as Space does, in every window of the application (a button
// of a settings panel, a toolbar button, a button of a sheet). In a dialog that means the focused button,
// not the dialog's default one. Installed on the application by installControlInput().
class ButtonKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kv
