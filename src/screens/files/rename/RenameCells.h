// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class QHeaderView;

namespace kv {

class FileTableModel;

namespace renameui {

// A name broken into the lines it takes in `width`, each as full as it can be. A line ends after a separator
// ("_", "-", ".", a space) or before the extension's dot, never inside a number or the extension; a word, number
// or extension that no line could hold breaks where the line is full (a word between letters, beside a number
// rather than inside it), so every character stays visible. Characters are never split.
QStringList nameLines(const QString& name, const QFontMetricsF& metrics, qreal width);
// The height of those lines, and the lines drawn from the rectangle's top left.
qreal wrappedHeight(const QString& text, const QFont& font, qreal width);
void drawWrapped(QPainter* painter, const QRectF& rect, const QString& text, const QFont& font);

// A warning: the warning symbol (as tall as a line of `iconStyle`) and beside it `text` (caption style), which
// wraps, both in `colour`. The text's label is named "text".
QWidget* warningRow(const QString& objectName, const QString& text, const QColor& colour, const QFont& iconStyle,
                    QWidget* parent);

// A name shown in a box as wide as its place: wrapped as the table's cells wrap it, as tall as it needs.
class WrappedNameLabel : public QWidget {
    Q_OBJECT
public:
    WrappedNameLabel(const QString& text, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString& text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// A name cell of the rename table: optionally a leading symbol, the whole name wrapped over as many lines as it
// needs (the row grows with it), optionally a trailing warning symbol. The column's width comes from the
// table's header, so the height fits the width the cell really has.
class WrappedNameDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Look {
        std::function<QString(const QModelIndex&)> leadingSymbol;  // none or empty: no symbol
        std::function<QColor(const QModelIndex&, const QColor& normal)> colour; // none: the text colour
        std::function<bool(const QModelIndex&)> warning;            // a red warning symbol after the name
    };
    WrappedNameDelegate(const QHeaderView& header, Look look, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The room a leading symbol takes beside the name.
    static int leadingSymbolWidth();
    // Where the name is laid out in a cell of the given rectangle.
    QRectF textRect(const QRect& cell, const QModelIndex& index) const;

private:
    int leadingWidth(const QModelIndex& index) const;
    int trailingWidth(const QModelIndex& index) const;

    const QHeaderView& m_header;
    Look m_look;
};

} // namespace renameui
} // namespace kv
