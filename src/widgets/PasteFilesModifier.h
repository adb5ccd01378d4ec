// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QList>
#include <QUrl>

#include <functional>

class QMimeData;
class QShortcut;
class QWidget;

namespace kv {

// Ctrl+V on a file-list screen: runs the screen's paste callback, which reads the clipboard and adds the
// files it accepts. A text field that is being edited keeps Ctrl+V for itself and gets the clipboard's text,
// so typing a path or a name is never turned into a file paste. The modifier reads nothing itself.
class PasteFilesModifier : public QObject {
    Q_OBJECT
public:
    // Attaches to the screen (and lives as its child) for as long as the screen is shown in its window.
    static PasteFilesModifier* apply(QWidget* screen, std::function<void()> onPaste);

    void setOnPaste(std::function<void()> onPaste) { m_onPaste = std::move(onPaste); }

    // Whether Ctrl+V belongs to this widget because it edits text.
    static bool isEditableText(const QWidget* widget);

private:
    PasteFilesModifier(QWidget* screen, std::function<void()> onPaste);
    void activated();

    QShortcut* m_shortcut;
    std::function<void()> m_onPaste;
};

// The URLs a paste offers: none unless the clipboard holds a URL list.
QList<QUrl> pastedUrls(const QMimeData* data);

// File drops on a screen: always taken as copies, never as moves, so the file manager that started the drag
// never deletes the source. The dropped URLs reach the callback on the main thread once the drop has been
// accepted. A drag that carries no URLs (plain text, say) is not taken.
class FileDropHandler : public QObject {
    Q_OBJECT
public:
    static FileDropHandler* install(QWidget* screen, std::function<void(const QList<QUrl>&)> onDrop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileDropHandler(QWidget* screen, std::function<void(const QList<QUrl>&)> onDrop);
    std::function<void(const QList<QUrl>&)> m_onDrop;
};

} // namespace kv
