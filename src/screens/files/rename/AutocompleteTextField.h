// SPDX-License-Identifier: MIT
#pragma once

#include "rename/BatchRenameViewModel.h"
#include "widgets/FocusFrames.h"

#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace kv {

// The editor of a rename template: multi-line text with a list of placeholder suggestions under it. While
// the user types a placeholder (an opening brace and what follows), the list offers the placeholders that
// match the unfinished one; clicking an entry, or reaching it with the arrow keys and pressing Return (Tab
// takes the first while a placeholder is being typed), replaces the unfinished placeholder and leaves the
// caret after it in the editor. Escape closes the list. The field knows nothing of renaming: it edits a text and completes brace tokens from the
// list it is given.
class AutocompleteTextField : public QWidget {
    Q_OBJECT
public:
    using Placeholder = BatchRenameViewModel::PlaceholderInfo;

    // `onTextChanged` receives every edit (the binding to the caller's text).
    AutocompleteTextField(const QString& placeholderText, QList<Placeholder> suggestions,
                          std::function<void(const QString&)> onTextChanged, QWidget* parent = nullptr);

    // The text between the last "{" and the first "}" after it (or the end); none without a "{".
    static std::optional<QString> query(const QString& text);
    // The suggestions matching the unfinished placeholder of `text`, in their order.
    static QList<Placeholder> filter(const QList<Placeholder>& suggestions, const QString& text);
    // `text` with its unfinished (or last) placeholder replaced by `placeholder`; appended when there is none.
    static QString insert(const QString& text, const QString& placeholder);

    QString text() const;
    // Shows a text set elsewhere; does not count as an edit.
    void setText(const QString& text);
    void setSuggestions(QList<Placeholder> suggestions);
    const QList<Placeholder>& suggestions() const { return m_suggestions; }

    // Whether the suggestion list is on screen, and what it offers.
    bool isListShown() const;
    QList<Placeholder> shownSuggestions() const;
    // Chooses a suggestion as a click on its row does.
    void choose(const QString& placeholder);
    // The suggestion the arrow keys have reached; empty when none.
    QString highlightedSuggestion() const;

    QPlainTextEdit* editor() const { return m_editor; }
    QLabel* placeholderLabel() const { return m_placeholder; }
    QScrollArea* suggestionList() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited();
    void fitEditorHeight();
    // The list's height for its rows: set here, never derived from a scroll bar.
    void fitListHeight();
    void bringListIntoView();
    void moveHighlight(int delta);
    // Whether the last placeholder is still open (a "{" with no "}" after it).
    bool isTypingPlaceholder() const;
    bool handleListKey(int key);
    void focusChanged(bool focused);
    void update();

    QList<Placeholder> m_suggestions;
    std::function<void(const QString&)> m_onTextChanged;
    MultiLineField* m_editor;
    QLabel* m_placeholder;
    QScrollArea* m_list;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    bool m_focused = false;
    bool m_showSuggestions = false;
    bool m_inserting = false;
    bool m_settingText = false;
    int m_highlighted = -1; // the row the arrow keys reached
    QStringList m_builtFor; // placeholders the rows show now
    QList<QWidget*> m_rowWidgets; // their rows, in the same order
};

} // namespace kv
