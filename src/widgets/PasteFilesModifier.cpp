// SPDX-License-Identifier: MIT
#include "widgets/PasteFilesModifier.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace kv {

// The modifier is a child of the screen and is freed with it; the caller never deletes it.
PasteFilesModifier* PasteFilesModifier::apply(QWidget* screen, std::function<void()> onPaste) {
    return new PasteFilesModifier(screen, std::move(onPaste));
}

// The shortcut is parented to the screen too, so it goes when the screen goes.
PasteFilesModifier::PasteFilesModifier(QWidget* screen, std::function<void()> onPaste)
    : QObject(screen), m_shortcut(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_V), screen)),
      m_onPaste(std::move(onPaste)) {
    setObjectName(QStringLiteral("pasteFilesModifier"));
    // Anywhere in the screen's window, not only while a control of the screen has the focus.
    m_shortcut->setContext(Qt::WindowShortcut);
    // Holding Ctrl+V down pastes once rather than on every key repeat.
    m_shortcut->setAutoRepeat(false);
    connect(m_shortcut, &QShortcut::activated, this, &PasteFilesModifier::activated);
}

// A null widget (nothing has the focus) is not editable, so the paste then goes to the callback.
bool PasteFilesModifier::isEditableText(const QWidget* widget) {
    if (!widget)
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    // A combo box has no read-only flag; only an editable one takes typed text.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

void PasteFilesModifier::activated() {
    // Text fields normally claim Ctrl+V before any shortcut runs; this covers the ones that do not.
    QWidget* focus = QApplication::focusWidget();
    // A text field keeps the paste: it gets the clipboard's text and the callback does not run,
    // even when no branch below matches.
    if (isEditableText(focus)) {
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            line->paste();
        else if (auto* text = qobject_cast<QTextEdit*>(focus))
            text->paste();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
            plain->paste();
        else if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit())
            combo->lineEdit()->paste();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus); spin && spin->findChild<QLineEdit*>())
            spin->findChild<QLineEdit*>()->paste();
        return;
    }
    // With no callback set, Ctrl+V outside a text field does nothing.
    if (m_onPaste)
        m_onPaste();
}

// Null data and data without URLs both give an empty list.
QList<QUrl> pastedUrls(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    return data->urls();
}

FileDropHandler* FileDropHandler::install(QWidget* screen, std::function<void(const QList<QUrl>&)> onDrop) {
    return new FileDropHandler(screen, std::move(onDrop));
}

FileDropHandler::FileDropHandler(QWidget* screen, std::function<void(const QList<QUrl>&)> onDrop)
    : QObject(screen), m_onDrop(std::move(onDrop)) {
    // Without this the screen would receive no drag or drop events to filter.
    screen->setAcceptDrops(true);
    screen->installEventFilter(this);
}

bool FileDropHandler::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Not taken: the event goes on to the screen and the drag is not accepted here.
        if (!drag->mimeData()->hasUrls())
            return false;
        // Copy tells the drag source to leave its files where they are.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The URLs are copied out now; the lambda keeps its own list after the drop event is gone.
        const QList<QUrl> urls = pastedUrls(drop->mimeData());
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Handed over after the drop has finished, so the source is never kept waiting on our work.
        QMetaObject::invokeMethod(
            this,
            [this, urls] {
                // The callback is looked up when the queued call runs; an empty drop reaches no
                // one.
                if (m_onDrop && !urls.isEmpty())
                    m_onDrop(urls);
            },
            Qt::QueuedConnection);
        // Consumed, so the screen does not handle the same drop a second time.
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace kv
