// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QPainter;

namespace kv {

struct FileItem;

// The source and target format of a converter entry side by side: the source label in blue, an arrow, the
// target label in green. A missing format leaves its label out, so an entry without formats shows the arrow
// alone.
class FormatBadge {
public:
    struct Label {
        QString text; // upper case, "WEBP"
        QColor colour;
    };
    struct Parts {
        std::optional<Label> source;
        std::optional<Label> target;
    };

    static Parts parts(const std::optional<QString>& originalFormat, const std::optional<QString>& targetFormat);
    // The badge as one line of text ("PNG → WEBP", "→ JPEG", "→"), for copying and accessibility.
    static QString text(const std::optional<QString>& originalFormat, const std::optional<QString>& targetFormat);

    static QSize sizeHint(const Parts& parts);
    // Draws the badge at its natural size, leading-aligned and vertically centred in the rectangle.
    static void paint(QPainter* painter, const QRect& rect, const Parts& parts, const QColor& arrowColour);
};

// The badge in a table column; the screen says how to reach an index's entry.
class FormatBadgeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using EntryOf = std::function<const FileItem*(const QModelIndex&)>;
    explicit FormatBadgeDelegate(EntryOf entryOf, QObject* parent = nullptr);
    // The cell width, padding included, that shows this entry's badge whole.
    static int widthFor(const FileItem& item);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    EntryOf m_entryOf;
};

} // namespace kv
