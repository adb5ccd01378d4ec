// SPDX-License-Identifier: MIT
#include "screens/images/resize/ResizePreviewGrid.h"

#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QGridLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {
namespace {

// The offset also widens each cell and sets its top and right margins, so columnsFor and
// minimumSizeHint must add it too.
constexpr int kRemoveOffset = 4; // the remove button straddles the card's top-right corner

} // namespace

// The fixed width lets columnsFor work out the columns from the grid's width alone. The shown
// label may be shortened by cardLabels, so the tooltip carries the full name and the size.
SizePreviewCard::SizePreviewCard(const ImageSize& size, const QString& label, QWidget* parent)
    : QWidget(parent), m_size(size) {
    setObjectName(QStringLiteral("sizePreviewCard"));
    setFixedWidth(kWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(4, 6, 4, 6);
    stack->setSpacing(4);
    auto* glyph = new QLabel(this);
    glyph->setPixmap(SymbolIcons::icon(QStringLiteral("square.fill"), colors::withOpacity(colors::accent(), 0.8))
                         .pixmap(QSize(18, 18)));
    glyph->setAlignment(Qt::AlignCenter);
    stack->addWidget(glyph);
    // Both lines stay on one line within the card, centred, cut at the end when they do not fit.
    const int textWidth = kWidth - 8;
    const auto line = [this, textWidth](const QString& text, const QFont& font) {
        auto* label = new QLabel(QFontMetrics(font).elidedText(text, Qt::ElideRight, textWidth), this);
        label->setFont(font);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->setFixedWidth(textWidth);
        return label;
    };
    // Must match the font used for the fit test in ResizePreviewGrid::setSizes, or labels judged
    // to fit could still be cut.
    QFont nameFont = textStyles::caption2();
    nameFont.setWeight(QFont::Medium);
    m_name = line(label, nameFont);
    stack->addWidget(m_name);
    m_dimensions = line(size.displaySize(), textStyles::scaled(9));
    setToolTip(size.name + QLatin1Char('\n') + size.displaySize());
    colors::setTextColour(m_dimensions, colors::secondary());
    stack->addWidget(m_dimensions);
}

// nameText gives the size's full name, while shownName gives the possibly shortened or elided
// label on the card.
QString SizePreviewCard::nameText() const { return m_size.name; }
QString SizePreviewCard::dimensionsText() const { return m_dimensions->text(); }
QString SizePreviewCard::shownName() const { return m_name->text(); }

void SizePreviewCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, colors::withOpacity(colors::secondary(), 0.05));
}

// Tab focus only, so the keyboard can reach the button but a mouse click does not move focus to
// it.
RemoveSizeButton::RemoveSizeButton(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("removeSizeButton"));
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// The icon is inset 2 pixels and is fully opaque while pressed. The focus ring is drawn here
// because this paintEvent replaces the button's standard look.
void RemoveSizeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor red = colors::withOpacity(colors::red(), isDown() ? 1.0 : 0.7);
    SymbolIcons::icon(QStringLiteral("xmark.circle.fill"), red).paint(&painter, rect().adjusted(2, 2, -2, -2));
    if (hasFocus()) {
        painter.setPen(QPen(colors::accent(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

// A fixed vertical policy leaves the height to layOut, which sets it from the rows of cards.
ResizePreviewGrid::ResizePreviewGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("resizePreviewGrid"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    m_layout->setHorizontalSpacing(kSpacing);
    m_layout->setVerticalSpacing(kSpacing);
}

void ResizePreviewGrid::setSizes(const QList<ImageSize>& sizes, bool isCustomMode, RemoveAction onRemoveSize) {
    // A remove button may be the sender that led here: its cell goes once the click has been handled.
    for (QWidget* cell : std::as_const(m_cells)) {
        m_layout->removeWidget(cell);
        cell->hide();
        cell->deleteLater();
    }
    m_cells.clear();
    m_cards.clear();
    m_removeButtons.clear();
    // Remove buttons appear only in custom mode and only when a callback was given.
    m_removable = isCustomMode && onRemoveSize;
    QStringList names;
    for (const ImageSize& size : sizes)
        names << size.name;
    QFont nameFont = textStyles::caption2();
    nameFont.setWeight(QFont::Medium);
    const QFontMetrics metrics(nameFont);
    // The labels are worked out once for the whole list, so every card shortens its name by the
    // same shared prefix.
    const QStringList labels = cardLabels(
        names, [&metrics](const QString& name) { return metrics.horizontalAdvance(name) <= SizePreviewCard::kWidth - 8; });
    for (qsizetype index = 0; index < sizes.size(); ++index) {
        const ImageSize& size = sizes[index];
        // The cell leaves room above and to the right for the remove button's offset.
        auto* cell = new QWidget(this);
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, m_removable ? kRemoveOffset : 0, m_removable ? kRemoveOffset : 0, 0);
        auto* card = new SizePreviewCard(size, labels[index], cell);
        cellLayout->addWidget(card);
        QToolButton* remove = nullptr;
        if (m_removable) {
            remove = new RemoveSizeButton(cell);
            // The button's right and top edges meet the cell's, while the card starts
            // kRemoveOffset lower and ends kRemoveOffset further left, so the button sits over the
            // card's corner.
            remove->move(SizePreviewCard::kWidth + kRemoveOffset - RemoveSizeButton::kSide, 0);
            remove->raise();
            remove->setToolTip(size.name);
            remove->setAccessibleName(size.name);
            // The size is captured by value, so the callback still gets it after the list passed
            // in is gone.
            connect(remove, &QToolButton::clicked, this, [onRemoveSize, size] { onRemoveSize(size); });
        }
        m_cells.append(cell);
        m_cards.append(card);
        // A nullptr is stored when there is no button, keeping the indexes aligned with m_cards.
        m_removeButtons.append(remove);
    }
    layOut();
}

// An index out of range, or a cell without a button, gives nullptr.
QToolButton* ResizePreviewGrid::removeButton(int index) const {
    return index >= 0 && index < m_removeButtons.size() ? m_removeButtons[index] : nullptr;
}

// n cells fit when n·cell + (n−1)·spacing ≤ available, which gives n = (available + spacing) /
// (cell + spacing). For example, with cells 80 wide and spacing 10, 260 available pixels give 270
// / 90 = 3 columns. The result is never below one.
int ResizePreviewGrid::columnsFor(int width, bool removable) {
    const int cellWidth = SizePreviewCard::kWidth + (removable ? kRemoveOffset : 0);
    const int available = width - 2 * kSpacing;
    return std::max(1, (available + kSpacing) / (cellWidth + kSpacing));
}

// One cell and the outer margins, so the panel can narrow the grid down to a single column; the
// height stays the current one.
QSize ResizePreviewGrid::minimumSizeHint() const {
    const int cellWidth = SizePreviewCard::kWidth + (m_removable ? kRemoveOffset : 0);
    return {cellWidth + 2 * kSpacing, height()};
}

// Lays out again only when the column count changes, not on every pixel of a resize.
void ResizePreviewGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (columnsFor(width(), m_removable) != m_columns)
        layOut();
}

// Cell i goes to row i / columns and column i % columns; for example, with 3 columns the fifth
// cell (index 4) lands in row 1, column 1.
void ResizePreviewGrid::layOut() {
    m_columns = columnsFor(width(), m_removable);
    for (int i = 0; i < m_cells.size(); ++i) {
        m_layout->removeWidget(m_cells[i]);
        m_layout->addWidget(m_cells[i], i / m_columns, i % m_columns, Qt::AlignHCenter | Qt::AlignTop);
    }
    // Cells created after the grid is already visible stay hidden until they are shown.
    for (QWidget* cell : std::as_const(m_cells))
        cell->show();
    // Exactly as tall as its rows of cards, never squeezed by the panel around it.
    m_layout->invalidate();
    // The layout is invalidated first so that sizeHint reflects the cells' new positions.
    setFixedHeight(m_layout->sizeHint().height());
}

// Strips the names' common prefix up to its last '-' or '_', for use only when some name does not
// fit. For example, "ic-foo" and "ic-fab" share "ic-f", are cut after "ic-", and become "foo" and
// "fab". Fewer than two names, a missing or all-passing fit test, no separator in the prefix, or a
// name with nothing after the cut leave the names unchanged.
QStringList ResizePreviewGrid::cardLabels(const QStringList& names, const std::function<bool(const QString&)>& fits) {
    if (names.size() < 2)
        return names;
    if (fits && std::all_of(names.begin(), names.end(), fits))
        return names;
    QString prefix = names.first();
    for (const QString& name : names) {
        qsizetype common = 0;
        while (common < prefix.size() && common < name.size() && prefix[common] == name[common])
            ++common;
        prefix.truncate(common);
    }
    // lastIndexOf gives -1 when the character is absent, so a prefix without either separator
    // gives a cut of 0.
    const qsizetype cut = std::max(prefix.lastIndexOf(QLatin1Char('-')), prefix.lastIndexOf(QLatin1Char('_'))) + 1;
    if (cut <= 0)
        return names;
    QStringList labels;
    for (const QString& name : names) {
        // A name no longer than the cut would leave an empty label, so the full names are kept
        // instead.
        if (name.size() <= cut)
            return names;
        labels << name.mid(cut);
    }
    return labels;
}

} // namespace kv
