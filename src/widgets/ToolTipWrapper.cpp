// SPDX-License-Identifier: MIT
#include "widgets/ToolTipWrapper.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace kv {
namespace {

// About sixty characters of the tooltip font: a glance reads a line whole.
constexpr int kMaximumWidth = 480;

bool isToolTip(QObject* object) { return object->isWidgetType() && object->inherits("QTipLabel"); }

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

bool ToolTipWrapper::eventFilter(QObject* watched, QEvent* event) {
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
    // Where it was put, while it still fits; one that had to be pushed against the screen's edge (it was wider
    // than the screen) starts at the pointer instead.
    const QRect area = screen->geometry();
    int x = before.width() >= area.width() ? QCursor::pos().x() + 2 : before.x();
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    int y = before.y();
    if (y + size.height() > area.bottom() + 1)
        y = std::max(area.top(), area.bottom() + 1 - size.height());
    tip->move(x, y);
}

} // namespace kv
