// SPDX-License-Identifier: MIT
#include "screens/files/rename/AutocompleteTextField.h"

#include "screens/files/rename/Fonts.h"
#include "widgets/Appearance.h"
#include "widgets/FocusFrames.h"

#include <QEvent>
#include <QBoxLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace kv {
namespace {

constexpr int kListMaxHeight = 200;
constexpr int kDividerHeight = 1;
constexpr int kEditorMinHeight = 60;
constexpr int kEditorMaxHeight = 160;
// Focus may move to a suggestion row and back; the list closes only when focus stays away this long.
constexpr int kFocusLossDelayMs = 150;

// Where the unfinished (or last) placeholder of `text` lies: from its "{" through its "}", or to the end; an
// empty span at the end when there is none.
std::pair<qsizetype, qsizetype> unfinishedPlaceholder(const QString& text) {
    const qsizetype brace = text.lastIndexOf(QLatin1Char('{'));
    if (brace < 0)
        return {text.size(), text.size()};
    const qsizetype close = text.indexOf(QLatin1Char('}'), brace + 1);
    return {brace, close < 0 ? text.size() : close + 1};
}

using renameui::monospaced;

// One suggestion: the token, and under it its explanation in at most two lines (the rest elided; the tooltip
// holds it whole). Every row is as tall as two lines of explanation, whatever its width, so the list's height
// depends on how many rows it has and on nothing that its own scroll bar or the panel's changes.
class SuggestionRow : public QWidget {
public:
    SuggestionRow(const AutocompleteTextField::Placeholder& entry, std::function<void()> onChoose, QWidget* parent)
        : QWidget(parent), m_entry(entry), m_onChoose(std::move(onChoose)) {
        setObjectName(QStringLiteral("suggestion:") + entry.placeholder);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(entry.description);
        setAccessibleName(entry.placeholder);
        setAccessibleDescription(entry.description);
        setFixedHeight(fixedHeight());
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    static int fixedHeight() {
        return kPadding + QFontMetrics(tokenFont()).height() + kGap + 2 * QFontMetrics(descriptionFont()).lineSpacing()
               + kPadding;
    }
    QSize sizeHint() const override { return {0, fixedHeight()}; }
    QSize minimumSizeHint() const override { return {0, fixedHeight()}; }

    // The row the arrow keys have reached: the one Return or Tab chooses.
    void setHighlighted(bool highlighted) {
        if (m_highlighted == highlighted)
            return;
        m_highlighted = highlighted;
        update();
    }
    bool isHighlighted() const { return m_highlighted; }
    // The explanation as drawn at the row's width: one text per line shown.
    QStringList descriptionLines() const { return layOutDescription(width() - 2 * kPadding); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onChoose();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (m_highlighted)
            painter.fillRect(rect(), colors::withOpacity(colors::accent(), 0.18));
        const int textWidth = width() - 2 * kPadding;
        const QFontMetrics tokenMetrics(tokenFont());
        painter.setFont(tokenFont());
        painter.setPen(palette().color(QPalette::WindowText));
        // Not clipped to the line: an underscore may reach below the font's descent.
        painter.drawText(QRect(kPadding, kPadding, textWidth, tokenMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                         tokenMetrics.elidedText(m_entry.placeholder, Qt::ElideRight, textWidth));
        const QFontMetrics lineMetrics(descriptionFont());
        painter.setFont(descriptionFont());
        painter.setPen(colors::secondary());
        int y = kPadding + tokenMetrics.height() + kGap;
        for (const QString& line : layOutDescription(textWidth)) {
            painter.drawText(QRect(kPadding, y, textWidth, lineMetrics.lineSpacing()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
            y += lineMetrics.lineSpacing();
        }
    }

private:
    static constexpr int kPadding = 8;
    static constexpr int kGap = 2;
    static QFont tokenFont() { return monospaced(textStyles::caption()); }
    static QFont descriptionFont() { return textStyles::caption2(); }

    // At most two lines, broken between words; the second ends in an ellipsis when more would follow.
    QStringList layOutDescription(int width) const {
        QStringList lines;
        if (width <= 0)
            return lines;
        QTextLayout layout(m_entry.description, descriptionFont());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() == 1) {
                // The last line shown takes the rest of the text, elided to fit.
                lines.append(QFontMetrics(descriptionFont())
                                 .elidedText(m_entry.description.mid(line.textStart()).simplified(), Qt::ElideRight,
                                             width));
                break;
            }
            lines.append(m_entry.description.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return lines;
    }

    AutocompleteTextField::Placeholder m_entry;
    std::function<void()> m_onChoose;
    bool m_highlighted = false;
};

} // namespace

AutocompleteTextField::AutocompleteTextField(const QString& placeholderText, QList<Placeholder> suggestions,
                                             std::function<void(const QString&)> onTextChanged, QWidget* parent)
    : QWidget(parent), m_suggestions(std::move(suggestions)), m_onTextChanged(std::move(onTextChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    m_editor = new MultiLineField(this);
    m_editor->setObjectName(QStringLiteral("templateEditor"));
    // 60 points at first, taller with its text (up to a limit, then it scrolls).
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_editor->setFixedHeight(kEditorMinHeight);
    m_editor->setTabChangesFocus(true);
    m_editor->installEventFilter(this);
    column->addWidget(m_editor);

    // Sits over the editor's top-left corner and lets clicks through to it.
    m_placeholder = new QLabel(placeholderText, m_editor);
    m_placeholder->setTextFormat(Qt::PlainText);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->move(8, 8);
    colors::setTextColour(m_placeholder, colors::secondary());

    // As tall as its rows, up to the number of whole rows that fit in its limit; beyond that it scrolls. Its height
    // is set from the number of rows alone (see SuggestionRow), never from its own or another scroll bar.
    m_list = new QScrollArea(this);
    m_list->setObjectName(QStringLiteral("suggestionList"));
    m_list->setWidgetResizable(true);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_list->setFrameShape(QFrame::StyledPanel);
    // A click on a suggestion must leave the keyboard in the editor; a list that took the focus would pass
    // it on to the next control (the date format) once it closes.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->viewport()->setFocusPolicy(Qt::NoFocus);
    m_list->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    m_rows = new QWidget(m_list);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_list->setWidget(m_rows);
    m_list->hide();
    column->addWidget(m_list);

    connect(m_editor, &QPlainTextEdit::textChanged, this, &AutocompleteTextField::textEdited);
    update();
}

void AutocompleteTextField::fitEditorHeight() {
    // A plain-text document measures its height in lines.
    const QFontMetrics metrics(m_editor->font());
    int lines = 0;
    for (QTextBlock block = m_editor->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const QMargins margins = m_editor->frameMargins();
    const int frame = margins.top() + margins.bottom();
    const int needed = lines * metrics.lineSpacing() + int(2 * m_editor->document()->documentMargin()) + frame;
    const int height = std::clamp(needed, kEditorMinHeight, kEditorMaxHeight);
    if (height != m_editor->height())
        m_editor->setFixedHeight(height);
}

std::optional<QString> AutocompleteTextField::query(const QString& text) {
    const qsizetype brace = text.lastIndexOf(QLatin1Char('{'));
    if (brace < 0)
        return std::nullopt;
    const QString rest = text.mid(brace + 1);
    const qsizetype close = rest.indexOf(QLatin1Char('}'));
    return close < 0 ? rest : rest.left(close);
}

QList<AutocompleteTextField::Placeholder> AutocompleteTextField::filter(const QList<Placeholder>& suggestions,
                                                                         const QString& text) {
    const std::optional<QString> typed = query(text);
    if (!typed)
        return {};
    if (typed->isEmpty())
        return suggestions;
    const QString needle = typed->toLower();
    QList<Placeholder> matching;
    for (const Placeholder& entry : suggestions) {
        if (entry.placeholder.toLower().contains(needle) || entry.description.toLower().contains(needle))
            matching.append(entry);
    }
    return matching;
}

QString AutocompleteTextField::insert(const QString& text, const QString& placeholder) {
    const auto [start, end] = unfinishedPlaceholder(text);
    return text.left(start) + placeholder + text.mid(end);
}

QString AutocompleteTextField::text() const { return m_editor->toPlainText(); }

void AutocompleteTextField::setText(const QString& text) {
    if (text == m_editor->toPlainText())
        return;
    m_settingText = true;
    m_editor->setPlainText(text);
    m_settingText = false;
    fitEditorHeight();
    update();
}

void AutocompleteTextField::setSuggestions(QList<Placeholder> suggestions) {
    m_suggestions = std::move(suggestions);
    update();
}

bool AutocompleteTextField::isListShown() const { return !m_list->isHidden(); }

QList<AutocompleteTextField::Placeholder> AutocompleteTextField::shownSuggestions() const {
    return isListShown() ? filter(m_suggestions, text()) : QList<Placeholder>{};
}

void AutocompleteTextField::choose(const QString& placeholder) {
    // The unfinished placeholder is replaced in one edit that undo takes back whole, and the caret stands right
    // after the inserted placeholder.
    const auto [start, end] = unfinishedPlaceholder(text());
    m_inserting = true;
    m_showSuggestions = false;
    m_highlighted = -1;
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    cursor.insertText(placeholder); // the editor's change notice then only clears the insertion flag
    m_inserting = false;
    m_editor->setTextCursor(cursor);
    m_editor->setFocus(Qt::OtherFocusReason);
    update();
}

void AutocompleteTextField::moveHighlight(int delta) {
    if (m_rowWidgets.isEmpty())
        return;
    const int count = int(m_rowWidgets.size());
    m_highlighted = m_highlighted < 0 ? (delta > 0 ? 0 : count - 1) : std::clamp(m_highlighted + delta, 0, count - 1);
    for (int i = 0; i < count; ++i)
        static_cast<SuggestionRow*>(m_rowWidgets[i])->setHighlighted(i == m_highlighted);
    m_list->ensureWidgetVisible(m_rowWidgets[m_highlighted], 0, 0);
}

QString AutocompleteTextField::highlightedSuggestion() const {
    if (m_highlighted < 0 || m_highlighted >= m_rowWidgets.size())
        return {};
    return m_builtFor.value(m_highlighted);
}

bool AutocompleteTextField::isTypingPlaceholder() const {
    const QString current = text();
    const qsizetype brace = current.lastIndexOf(QLatin1Char('{'));
    return brace >= 0 && current.indexOf(QLatin1Char('}'), brace) < 0;
}

bool AutocompleteTextField::handleListKey(int key) {
    if (!isListShown())
        return false;
    switch (key) {
    case Qt::Key_Down:
        moveHighlight(1);
        return true;
    case Qt::Key_Up:
        moveHighlight(-1);
        return true;
    case Qt::Key_Escape:
        m_showSuggestions = false;
        m_highlighted = -1;
        update();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a chosen row, Return types a line break as always.
        if (m_highlighted < 0)
            return false;
        choose(highlightedSuggestion());
        return true;
    case Qt::Key_Tab:
        // Completes a placeholder being typed with the chosen row, else the first: a placeholder in two keys
        // ("{" "w" Tab). A template whose placeholders are all complete keeps Tab for moving on, so that
        // passing through the field never changes it.
        if (m_highlighted < 0 && !isTypingPlaceholder())
            return false;
        if (m_highlighted < 0)
            moveHighlight(1);
        choose(highlightedSuggestion());
        return true;
    default:
        return false;
    }
}

bool AutocompleteTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress && handleListKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
        if (event->type() == QEvent::Resize)
            fitEditorHeight();
        if (event->type() == QEvent::FocusIn)
            focusChanged(true);
        else if (event->type() == QEvent::FocusOut)
            focusChanged(false);
    }
    return QWidget::eventFilter(watched, event);
}

void AutocompleteTextField::textEdited() {
    if (m_settingText)
        return;
    const QString current = text();
    if (m_inserting) {
        m_inserting = false;
    } else {
        m_showSuggestions = current.contains(QLatin1Char('{'));
        m_highlighted = -1;
    }
    fitEditorHeight();
    if (m_onTextChanged)
        m_onTextChanged(current);
    update();
}

void AutocompleteTextField::focusChanged(bool focused) {
    m_focused = focused;
    if (focused) {
        if (text().contains(QLatin1Char('{')))
            m_showSuggestions = true;
    } else {
        QTimer::singleShot(kFocusLossDelayMs, this, [this] {
            if (!m_focused) {
                m_showSuggestions = false;
                update();
            }
        });
    }
    update();
}

void AutocompleteTextField::update() {
    m_placeholder->setVisible(text().isEmpty() && !m_focused);
    m_placeholder->adjustSize();

    const QList<Placeholder> matching = filter(m_suggestions, text());
    const bool show = m_showSuggestions && m_focused && !matching.isEmpty();
    QStringList tokens;
    for (const Placeholder& entry : matching)
        tokens.append(entry.placeholder);
    const bool opening = show && m_list->isHidden();
    if (show && tokens != m_builtFor) {
        while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_rowWidgets.clear();
        for (qsizetype i = 0; i < matching.size(); ++i) {
            const QString token = matching[i].placeholder;
            auto* row = new SuggestionRow(
                matching[i],
                [self = QPointer<AutocompleteTextField>(this), token] {
                    if (self)
                        self->choose(token);
                },
                m_rows);
            m_rowsLayout->addWidget(row);
            m_rowWidgets.append(row);
            if (i + 1 < matching.size()) {
                auto* divider = new QFrame(m_rows);
                divider->setFrameShape(QFrame::HLine);
                divider->setFrameShadow(QFrame::Plain);
                divider->setFixedHeight(kDividerHeight);
                colors::setTextColour(divider, colors::withOpacity(colors::secondary(), 0.3));
                m_rowsLayout->addWidget(divider);
            }
        }
        m_builtFor = tokens;
        m_highlighted = -1;
        fitListHeight();
        m_list->verticalScrollBar()->setValue(0); // from the first match
    }
    if (opening)
        m_list->verticalScrollBar()->setValue(0);
    m_list->setVisible(show);
    if (opening)
        bringListIntoView();
}

void AutocompleteTextField::fitListHeight() {
    const int rows = int(m_rowWidgets.size());
    const int rowHeight = SuggestionRow::fixedHeight();
    const int frame = 2 * m_list->frameWidth();
    // Whole rows only (with the dividers between them), as many as the limit holds.
    const int fitting = std::max(1, (kListMaxHeight - frame + kDividerHeight) / (rowHeight + kDividerHeight));
    const int shown = std::min(rows, fitting);
    const int height = shown * rowHeight + std::max(0, shown - 1) * kDividerHeight + frame;
    if (m_list->height() != height || m_list->minimumHeight() != height)
        m_list->setFixedHeight(height);
}

void AutocompleteTextField::bringListIntoView() {
    // A settings panel scrolled so that the list opens below its bottom edge shows it, once it is laid out.
    QTimer::singleShot(0, this, [self = QPointer<AutocompleteTextField>(this)] {
        if (!self || !self->isListShown())
            return;
        for (QWidget* ancestor = self->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(ancestor)) {
                scroll->ensureWidgetVisible(self->m_list, 0, 0);
                return;
            }
        }
    });
}

} // namespace kv
