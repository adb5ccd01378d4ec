// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QFont;
class QLabel;
class QScreen;

namespace kv {

// Tooltips wrap instead of running off the screen. Qt breaks a plain-text tooltip only between words, and only
// once it is wider than the whole screen, so a long file name (no spaces) stays one line wider than the
// screen. Installed on the application (installControlInput()), this rewraps every plain-text tooltip wider
// than maximumWidth() as it is shown, within words where it must: the tooltips of every window and tool,
// whoever shows them, without code of their own.
class ToolTipWrapper : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `text` in lines no wider than `width` in `font`: broken between words where it can, anywhere within a word
    // longer than a line. Its own line breaks stay; a text that fits comes back as it is.
    static QString wrapped(const QString& text, const QFont& font, int width);
    // The widest a tooltip gets on `screen`.
    static int maximumWidth(const QScreen* screen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rewrap(QLabel* tip);
    bool m_rewrapping = false;
};

} // namespace kv
