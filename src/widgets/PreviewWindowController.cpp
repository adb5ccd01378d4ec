// SPDX-License-Identifier: MIT
#include "widgets/PreviewWindowController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace kv {
namespace {

// The auxiliary window: ends any editing in its fields before it goes and tells its controller.
class PreviewWindow final : public QWidget {
public:
    explicit PreviewWindow(std::function<void(QWidget*)> onClose)
        : QWidget(nullptr, Qt::Window), m_onClose(std::move(onClose)) {
        setAttribute(Qt::WA_DeleteOnClose);
        // An auxiliary window alone does not keep the application running.
        setAttribute(Qt::WA_QuitOnClose, false);
    }

protected:
    // Escape and Ctrl+W close the window, as they would a sheet or a document window, unless the control
    // that has the focus used the key itself.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel) || event->matches(QKeySequence::Close)
            || event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_W)) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override {
        if (QWidget* focus = focusWidget())
            focus->clearFocus();
        QWidget::closeEvent(event);
        if (event->isAccepted() && m_onClose)
            m_onClose(this);
    }

private:
    std::function<void(QWidget*)> m_onClose;
};

QScreen* targetScreen() {
    if (QWidget* active = QApplication::activeWindow())
        return active->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

PreviewWindowController::PreviewWindowController(QObject* parent) : QObject(parent) {}

void PreviewWindowController::show(QWidget* content, const QString& title, bool resizable, int width, int height) {
    if (m_window)
        m_window->close();
    m_window = nullptr;

    QPointer<PreviewWindowController> controller(this);
    auto* window = new PreviewWindow([controller](QWidget* closed) {
        if (controller && controller->m_window == closed)
            controller->m_window = nullptr;
    });
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (resizable)
        flags |= Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    window->setWindowFlags(flags);
    window->setWindowTitle(title);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);

    const QSize size(width, height);
    if (resizable) {
        window->setMinimumSize(kMinimumWidth, kMinimumHeight);
        window->resize(size.expandedTo(window->minimumSize()));
    } else {
        window->setFixedSize(size);
    }
    if (QScreen* screen = targetScreen()) {
        const QRect available = screen->availableGeometry();
        window->move(available.center() - QPoint(window->width() / 2, window->height() / 2));
    }

    m_window = window;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace kv
