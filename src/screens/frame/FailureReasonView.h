// SPDX-License-Identifier: MIT
#pragma once

#include "workflows/FileItem.h"

#include <QWidget>

class QPushButton;
class QTextEdit;

namespace kv {

// Why one entry failed, shown in a small window of its own for a row whose tool has no preview to tell it:
// the file's name and folder, and the reason the tool gave. The text wraps anywhere (a path may run on without
// a space), can be selected and copied, and is read out by assistive tools. The close button has the keyboard,
// so Return or Space closes the window, as Escape does.
class FailureReasonView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;

    explicit FailureReasonView(const FileItem& file, QWidget* parent = nullptr);

    // The height that shows the whole text at the given width, within bounds: a very long reason scrolls.
    int preferredHeight(int width) const;

    // The texts as shown: the file's name, the folder it is in, and the reason.
    const QString& fileName() const { return m_fileName; }
    const QString& folder() const { return m_folder; }
    const QString& reason() const { return m_reason; }
    QTextEdit* text() const { return m_text; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_fileName;
    QString m_folder;
    QString m_reason;
    QTextEdit* m_text = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace kv
