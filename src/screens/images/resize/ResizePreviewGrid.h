// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ResizeTypes.h"

#include <QList>
#include <QScrollArea>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QToolButton;

namespace kv {

// One output size as a small card: a square glyph, the size's name on one line and its dimensions.
class SizePreviewCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 70;

    // `label` is what the card calls the size (its name, or the part of it that tells it from its
    // neighbours); the full name is the card's tooltip.
    explicit SizePreviewCard(const ImageSize& size, QWidget* parent = nullptr) : SizePreviewCard(size, size.name, parent) {}
    SizePreviewCard(const ImageSize& size, const QString& label, QWidget* parent = nullptr);

    const ImageSize& size() const { return m_size; }
    QString nameText() const;
    QString dimensionsText() const;
    // The name as drawn: cut with an ellipsis when it does not fit the card.
    QString shownName() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageSize m_size;
    QLabel* m_name;
    QLabel* m_dimensions;
};

// The output sizes of a resize preset as a scrolling grid of cards, as many columns as fit (at least 70
// points each), as tall as its cards up to 200 points, beyond which it scrolls. Cards leave out the part of
// the names that all sizes share ("AppIcon-"), so each says what sets it apart. In the custom preset each card carries a remove button that
// reports the card's size to the host; the grid itself keeps no state and changes no model.
class ResizePreviewGrid : public QScrollArea {
    Q_OBJECT
public:
    using RemoveAction = std::function<void(const ImageSize&)>;
    static constexpr int kMaxHeight = 200;
    static constexpr int kSpacing = 8;

    explicit ResizePreviewGrid(QWidget* parent = nullptr);

    // Remove buttons show only when `isCustomMode` is true and `onRemoveSize` is given.
    void setSizes(const QList<ImageSize>& sizes, bool isCustomMode, RemoveAction onRemoveSize);

    QList<SizePreviewCard*> cards() const { return m_cards; }
    // The remove button over the card at `index`; nullptr when the card has none.
    QToolButton* removeButton(int index) const;
    int columnCount() const { return m_columns; }

    // The card labels for these names: when some name does not fit a card (`fits` says), the names without
    // the prefix all of them share up to a "-" or "_", as long as every name keeps something after it; else
    // the names as they are.
    static QStringList cardLabels(const QStringList& names, const std::function<bool(const QString&)>& fits = {});

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    QWidget* m_content;
    QGridLayout* m_layout;
    QList<SizePreviewCard*> m_cards;
    QList<QWidget*> m_cells;
    QList<QToolButton*> m_removeButtons;
    int m_columns = 1;
};

} // namespace kv
