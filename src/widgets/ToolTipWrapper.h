// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include <optional>

class QFont;
class QLabel;
class QScreen;
class QWidget;

namespace kv {

// Tooltips wrap instead of running off the screen. Qt breaks a plain-text tooltip only between words, and only
// once it is wider than the whole screen, so a long file name (no spaces) stays one line wider than the
// screen. Installed on the application (installControlInput()), this rewraps every plain-text tooltip wider
// than maximumWidth() as it is shown, within words where it must: the tooltips of every window and tool,
// whoever shows them, without code of their own.
//
// Qt places a new tooltip before it is shown, for its unwrapped size: one too wide for the room right of the
// pointer goes to the pointer's left, often as far as the screen's left edge. So a tooltip the pointer asked
// for is placed again beside the pointer for its wrapped size. Code that shows a tooltip at a point of its own
// shows it through showText(), which wraps it before Qt places it.
class ToolTipWrapper : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `text` in lines no wider than `width` in `font`: broken between words where it can, anywhere within a word
    // longer than a line. Its own line breaks stay; a text that fits comes back as it is.
    static QString wrapped(const QString& text, const QFont& font, int width);
    // The widest a tooltip gets on `screen`.
    static int maximumWidth(const QScreen* screen);
    // QToolTip::showText() with a plain text wrapped first, so that the tooltip is placed beside `at` (in
    // global coordinates) for the size it is shown at. `rect` (in `widget`'s coordinates) is what the tooltip
    // is about: shown again outside it, the tooltip moves, and the pointer leaving it hides the tooltip.
    static void showText(const QPoint& at, const QString& text, QWidget* widget, const QRect& rect = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rewrap(QLabel* tip);
    bool m_rewrapping = false;
    // Where the pointer was when the tooltip machinery asked for a tooltip, while the request is answered.
    std::optional<QPoint> m_pointer;
};

} // namespace kv
