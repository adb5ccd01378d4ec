// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ResizeTypes.h"

#include <QList>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;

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

// The remove button that straddles a custom size's card: a red cross, ringed while the keyboard is on it.
class RemoveSizeButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kSide = 18;
    explicit RemoveSizeButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The output sizes of a resize preset as a grid of cards, as many columns as fit (at least 70 points each,
// 8 apart) and as many rows as the sizes need: the settings panel around it scrolls, so the grid never
// scrolls inside it. Cards leave out the part of the names that all sizes share ("AppIcon-"), so each says
// what sets it apart. In the custom preset each card carries a remove button that reports the card's size to
// the host; the grid itself keeps no state and changes no model.
class ResizePreviewGrid : public QWidget {
    Q_OBJECT
public:
    using RemoveAction = std::function<void(const ImageSize&)>;
    static constexpr int kSpacing = 8;

    explicit ResizePreviewGrid(QWidget* parent = nullptr);

    // Remove buttons show only when `isCustomMode` is true and `onRemoveSize` is given.
    void setSizes(const QList<ImageSize>& sizes, bool isCustomMode, RemoveAction onRemoveSize);

    QList<SizePreviewCard*> cards() const { return m_cards; }
    // The remove button over the card at `index`; nullptr when the card has none.
    QToolButton* removeButton(int index) const;
    int columnCount() const { return m_columns; }
    // How many columns fit a grid of this width.
    static int columnsFor(int width, bool removable);

    // The card labels for these names: when some name does not fit a card (`fits` says), the names without
    // the prefix all of them share up to a "-" or "_", as long as every name keeps something after it; else
    // the names as they are.
    static QStringList cardLabels(const QStringList& names, const std::function<bool(const QString&)>& fits = {});

    // One column at least; the cards re-flow into as many columns as the given width holds.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    QGridLayout* m_layout;
    QList<SizePreviewCard*> m_cards;
    QList<QWidget*> m_cells;
    QList<QToolButton*> m_removeButtons;
    bool m_removable = false;
    int m_columns = 1;
};

} // namespace kv
