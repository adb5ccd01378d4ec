// SPDX-License-Identifier: MIT
#include "screens/files/rename/AutocompleteTextField.h"

#include "screens/files/rename/Fonts.h"
#include "widgets/Appearance.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kListMaxHeight = 200;
constexpr int kEditorMinHeight = 60;
// Focus may move to a suggestion row and back; the list closes only when focus stays away this long.
constexpr int kFocusLossDelayMs = 150;

using renameui::monospaced;

// One suggestion: the token and its explanation; a click anywhere on it chooses it.
class SuggestionRow : public QFrame {
public:
    SuggestionRow(const AutocompleteTextField::Placeholder& entry, std::function<void()> onChoose, QWidget* parent)
        : QFrame(parent), m_onChoose(std::move(onChoose)) {
        setObjectName(QStringLiteral("suggestion:") + entry.placeholder);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(8);
        auto* token = new QLabel(entry.placeholder, this);
        token->setTextFormat(Qt::PlainText);
        token->setFont(monospaced(textStyles::caption()));
        auto* description = new QLabel(entry.description, this);
        description->setTextFormat(Qt::PlainText);
        description->setFont(textStyles::caption2());
        description->setWordWrap(true);
        // Two lines at most.
        description->setMaximumHeight(QFontMetrics(description->font()).lineSpacing() * 2 + 2);
        colors::setTextColour(description, colors::secondary());
        row->addWidget(token, 0, Qt::AlignTop);
        row->addWidget(description, 1, Qt::AlignTop);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onChoose();
    }

private:
    std::function<void()> m_onChoose;
};

} // namespace

AutocompleteTextField::AutocompleteTextField(const QString& placeholderText, QList<Placeholder> suggestions,
                                             std::function<void(const QString&)> onTextChanged, QWidget* parent)
    : QWidget(parent), m_suggestions(std::move(suggestions)), m_onTextChanged(std::move(onTextChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("templateEditor"));
    m_editor->setMinimumHeight(kEditorMinHeight);
    // Grows only when asked to; the panel's spare room stays below the settings.
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_editor->setFixedHeight(kEditorMinHeight + 12);
    m_editor->setTabChangesFocus(true);
    m_editor->installEventFilter(this);
    column->addWidget(m_editor);

    // Sits over the editor's top-left corner and lets clicks through to it.
    m_placeholder = new QLabel(placeholderText, m_editor);
    m_placeholder->setTextFormat(Qt::PlainText);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->move(8, 8);
    colors::setTextColour(m_placeholder, colors::secondary());

    m_list = new QScrollArea(this);
    m_list->setObjectName(QStringLiteral("suggestionList"));
    m_list->setWidgetResizable(true);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMaximumHeight(kListMaxHeight);
    m_list->setFrameShape(QFrame::StyledPanel);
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
    const qsizetype brace = text.lastIndexOf(QLatin1Char('{'));
    if (brace < 0)
        return text + placeholder;
    const qsizetype close = text.indexOf(QLatin1Char('}'), brace + 1);
    const qsizetype end = close < 0 ? text.size() : close + 1;
    return text.left(brace) + placeholder + text.mid(end);
}

QString AutocompleteTextField::text() const { return m_editor->toPlainText(); }

void AutocompleteTextField::setText(const QString& text) {
    if (text == m_editor->toPlainText())
        return;
    m_settingText = true;
    m_editor->setPlainText(text);
    m_settingText = false;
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
    m_inserting = true;
    const QString inserted = insert(text(), placeholder);
    m_showSuggestions = false;
    // The editor's change notice then only clears the insertion flag.
    m_editor->setPlainText(inserted);
    m_inserting = false;
    update();
}

bool AutocompleteTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor) {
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
    }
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
    if (show && tokens != m_builtFor) {
        while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (qsizetype i = 0; i < matching.size(); ++i) {
            const QString token = matching[i].placeholder;
            m_rowsLayout->addWidget(new SuggestionRow(
                matching[i],
                [self = QPointer<AutocompleteTextField>(this), token] {
                    if (self)
                        self->choose(token);
                },
                m_rows));
            if (i + 1 < matching.size()) {
                auto* divider = new QFrame(m_rows);
                divider->setFrameShape(QFrame::HLine);
                divider->setFrameShadow(QFrame::Plain);
                colors::setTextColour(divider, colors::withOpacity(colors::secondary(), 0.3));
                m_rowsLayout->addWidget(divider);
            }
        }
        m_builtFor = tokens;
    }
    m_list->setVisible(show);
}

} // namespace kv
