// SPDX-License-Identifier: MIT
#include "widgets/ToolTipWrapper.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace kv {
namespace {

// About sixty characters of the tooltip font: a glance reads a line whole.
constexpr int kMaximumWidth = 480;

// How far a tooltip keeps from the pointer: beside it as Qt puts one, and above it when there is no room below.
constexpr int kBesidePointer = 2;
constexpr int kAbovePointer = 8;

bool isToolTip(QObject* object) { return object->isWidgetType() && object->inherits("QTipLabel"); }

// Where a tooltip of `size` goes beside the pointer at `pointer` on `area`: right of it, or left of it where the
// screen ends first; where Qt put it for its unwrapped size (`placed`) below the pointer, or above the pointer
// when it no longer fits below.
QPoint besidePointer(const QPoint& pointer, const QRect& placed, const QSize& size, const QRect& area) {
    int x = pointer.x() + kBesidePointer;
    if (x + size.width() > area.right() + 1)
        x = pointer.x() - kBesidePointer - size.width();
    int y = placed.y();
    if (y < pointer.y() || y + size.height() > area.bottom() + 1)
        y = pointer.y() - kAbovePointer - size.height();
    return {x, y};
}

} // namespace

QString ToolTipWrapper::wrapped(const QString& text, const QFont& font, int width) {
    QStringList lines;
    bool changed = false;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qsizetype count = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // The spaces a line was broken at are not drawn; they go.
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            if (line.textStart() + line.textLength() < paragraph.size())
                piece = piece.trimmed();
            lines.append(piece);
            ++count;
        }
        layout.endLayout();
        if (count == 0)
            lines.append(QString());
        changed = changed || count > 1;
    }
    return changed ? lines.join(QLatin1Char('\n')) : text;
}

int ToolTipWrapper::maximumWidth(const QScreen* screen) {
    if (!screen)
        return kMaximumWidth;
    return std::max(1, std::min(kMaximumWidth, screen->geometry().width() * 9 / 10));
}

void ToolTipWrapper::showText(const QPoint& at, const QString& text, QWidget* widget, const QRect& rect) {
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen && widget)
        screen = widget->screen();
    QToolTip::showText(at, Qt::mightBeRichText(text) ? text : wrapped(text, QToolTip::font(), maximumWidth(screen)),
                       widget, rect);
}

bool ToolTipWrapper::eventFilter(QObject* watched, QEvent* event) {
    // The tooltip machinery asks a widget for its tooltip at the pointer; whatever tooltip the answer shows is
    // shown before the next event comes.
    if (event->type() == QEvent::ToolTip) {
        m_pointer = static_cast<QHelpEvent*>(event)->globalPos();
        QMetaObject::invokeMethod(this, [this] { m_pointer.reset(); }, Qt::QueuedConnection);
    }
    // Shown, or given another text while shown (its new size comes before its new place).
    if ((event->type() == QEvent::Show || event->type() == QEvent::Resize) && !m_rewrapping && isToolTip(watched))
        rewrap(static_cast<QLabel*>(watched));
    return QObject::eventFilter(watched, event);
}

void ToolTipWrapper::rewrap(QLabel* tip) {
    const QString text = tip->text();
    // Rich text is laid out by the label itself, which wraps it.
    if (text.isEmpty() || tip->textFormat() == Qt::RichText
        || (tip->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return;
    const QScreen* screen = tip->screen();
    const QString lines = wrapped(text, tip->font(), maximumWidth(screen));
    if (lines == text)
        return;
    const QScopedValueRollback guard(m_rewrapping, true);
    const QRect before = tip->geometry();
    tip->setWordWrap(false);
    tip->setText(lines);
    const QSize size = tip->sizeHint() + QSize(1, 0);
    tip->resize(size);
    if (!screen)
        return;
    const QRect area = screen->geometry();
    QPoint at;
    if (m_pointer) {
        at = besidePointer(*m_pointer, before, size, area);
    } else {
        // Shown by code: where it was put, while it still fits; one that had to be pushed against the screen's
        // edge (it was wider than the screen) starts at the pointer instead.
        at = QPoint(before.width() >= area.width() ? QCursor::pos().x() + kBesidePointer : before.x(), before.y());
        if (at.y() + size.height() > area.bottom() + 1)
            at.setY(area.bottom() + 1 - size.height());
    }
    tip->move(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())),
              std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
}

} // namespace kv
