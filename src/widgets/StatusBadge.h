// SPDX-License-Identifier: MIT
#pragma once

#include "workflows/FileItem.h"

#include <QColor>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

namespace kv {

// How a processing state looks: its symbol, the key of its label and its colour.
struct StatusBadgeLook {
    QString symbol;
    const char* labelKey;
    QColor colour;
};
StatusBadgeLook statusBadgeLook(ProcessingStatus::Kind kind);

// Draws the badge of one processing state: a symbol and the state's name in the state's colour on a lightly
// tinted rounded background. Shared by the table delegate and the badge widget so both look the same.
class StatusBadgePainter {
public:
    static QSize sizeHint(const ProcessingStatus& status);
    // Draws the badge at its natural size inside the rectangle, placed by the alignment.
    static void paint(QPainter* painter, const QRect& rect, const ProcessingStatus& status,
                      Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    // What hovering the badge tells: the failure message of a failed entry, nothing otherwise.
    static QString toolTip(const ProcessingStatus& status);
};

// The badge as a small widget, for places outside a table.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit StatusBadge(ProcessingStatus status = ProcessingStatus::pending(), QWidget* parent = nullptr);

    void setStatus(const ProcessingStatus& status);
    const ProcessingStatus& status() const { return m_status; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProcessingStatus m_status;
};

// The badge in a table column. The screen tells the delegate how to get an entry's state from an index, so
// the delegate needs no knowledge of the screen's model.
class StatusBadgeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using StatusOf = std::function<std::optional<ProcessingStatus>(const QModelIndex&)>;

    explicit StatusBadgeDelegate(StatusOf statusOf, QObject* parent = nullptr);
    // The cell width, padding included, that shows this state's badge whole.
    static int widthFor(const ProcessingStatus& status);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    StatusOf m_statusOf;
};

} // namespace kv
