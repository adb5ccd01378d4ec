// SPDX-License-Identifier: MIT
#include "app/SidebarView.h"

#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace kv {
namespace {

// The roles start above Qt::UserRole so they clash with none of Qt's own. The delegate and the
// view both get the tool back as an int that they cast to SidebarItem.
constexpr int kItemRole = Qt::UserRole + 1;   // int of SidebarItem, tool rows only
constexpr int kHeaderRole = Qt::UserRole + 2; // true on section headers
// This role lets the delegate give the topmost header less space above it than the others.
constexpr int kFirstRole = Qt::UserRole + 3;  // true on the first row

constexpr int kInset = 8;        // selection background inside the sidebar's edges
constexpr int kIconFrame = 24;   // the symbol's frame
constexpr int kRowSpacing = 12;  // between the symbol and the text
constexpr int kMinRowHeight = 44;
// Half of the gap is taken off the top and the bottom of each background, so two neighbouring rows
// leave kRowGap between their fills.
constexpr int kRowGap = 2;       // between two rows' backgrounds

// A header row carries a section and a placeholder item. data never reports that item and indexOf
// skips headers, so the placeholder is never read.
struct Row {
    bool header;
    SidebarSection section;
    SidebarItem item;
};

class SidebarModel final : public QAbstractListModel {
public:
    // The rows are built once, each section's header followed by its tools. That gives seven rows:
    // header, Compress, Converter, Resize, header, Dummy, Rename.
    explicit SidebarModel(QObject* parent) : QAbstractListModel(parent) {
        for (SidebarSection section : allSidebarSections()) {
            m_rows.append({true, section, SidebarItem::ImageCompress});
            for (SidebarItem item : items(section))
                m_rows.append({false, section, item});
        }
    }

    // The list is flat: only the invisible root has children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    QVariant data(const QModelIndex& index, int role) const override {
        // A row past the end gets an empty value instead of a read beyond m_rows.
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const Row& row = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return row.header ? title(row.section) : title(row.item);
        case Qt::ToolTipRole:
            // The subtitle appears in full in the tooltip, even where the row's subtitle is cut
            // short.
            return row.header ? QVariant() : QVariant(subtitle(row.item));
        case Qt::AccessibleDescriptionRole:
            return row.header ? QVariant() : QVariant(subtitle(row.item));
        case kItemRole:
            // Headers have no item, and an empty value would turn into 0 (Image Compress) through
            // toInt. Headers can never be selected, though, so selection reads never meet one.
            return row.header ? QVariant() : QVariant(int(row.item));
        case kHeaderRole:
            return row.header;
        case kFirstRole:
            return index.row() == 0;
        default:
            return {};
        }
    }

    // Headers get no flags, so they can be neither selected nor enabled. This is why the style
    // would hand them the disabled colours.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid() || m_rows.at(index.row()).header)
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    // This is a linear scan over the tool rows. An item that is not found gives an invalid index.
    QModelIndex indexOf(SidebarItem item) const {
        for (int i = 0; i < m_rows.size(); ++i)
            if (!m_rows.at(i).header && m_rows.at(i).item == item)
                return index(i);
        return {};
    }

private:
    QList<Row> m_rows;
};

// sizeHint, toolRowGeometry and paint all share these three fonts, so the measured sizes match
// what is drawn.
QFont titleFont() { return textStyles::body(); }
QFont subtitleFont() { return textStyles::caption(); }
QFont headerFont() { return textStyles::scaled(11, QFont::DemiBold); }

// Where the parts of a tool's row go within the row's rectangle.
struct ToolRowGeometry {
    QRectF background;
    QRect glyph;
    QRect title;
    QRect subtitle;
};

// Trace for a row of (0,0,240,46). The background is x 8..232, y 1..45, and the 24×24 frame sits
// at left 16, centred on y 23. The text starts at 39+1+12 = 52 and is 232−8−52 = 172 wide. The
// glyph is a 16-point line height clamped to 18..24 and centred one pixel right of and below the
// frame's centre.
ToolRowGeometry toolRowGeometry(const QRect& row) {
    ToolRowGeometry geometry;
    geometry.background = QRectF(row).adjusted(kInset, kRowGap / 2.0, -kInset, -kRowGap / 2.0);
    const int left = int(geometry.background.left()) + 8;
    const QRect frame(left, int(geometry.background.center().y()) - kIconFrame / 2, kIconFrame, kIconFrame);
    const int glyph = qBound(18, QFontMetrics(textStyles::scaled(16, QFont::Medium)).height(), kIconFrame);
    geometry.glyph = QRect(frame.center().x() - glyph / 2 + 1, frame.center().y() - glyph / 2 + 1, glyph, glyph);

    const QFontMetrics titleMetrics(titleFont());
    const QFontMetrics subtitleMetrics(subtitleFont());
    const int textLeft = frame.right() + 1 + kRowSpacing;
    const int textWidth = int(geometry.background.right()) - 8 - textLeft;
    const int blockHeight = titleMetrics.height() + 2 + subtitleMetrics.height();
    const int top = int(geometry.background.center().y()) - blockHeight / 2;
    geometry.title = QRect(textLeft, top, textWidth, titleMetrics.height());
    geometry.subtitle = QRect(textLeft, top + titleMetrics.height() + 2, textWidth, subtitleMetrics.height());
    return geometry;
}

class SidebarDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A header has 10 pixels above it if it is first and 18 otherwise, plus its line and 6 below,
    // which matches the −6 in paint. For a tool row with title 17 and subtitle 14: 17+2+14 = 33,
    // then max(24,33)+8 = 41, raised to 44, plus the 2-pixel gap gives 46.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        if (index.data(kHeaderRole).toBool()) {
            const int top = index.data(kFirstRole).toBool() ? 10 : 18;
            return {200, top + QFontMetrics(headerFont()).height() + 6};
        }
        const int text = QFontMetrics(titleFont()).height() + 2 + QFontMetrics(subtitleFont()).height();
        return {200, qMax(kMinRowHeight, qMax(kIconFrame, text) + 8) + kRowGap};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Headers are not selectable and so come in the disabled colours; the sidebar draws all rows alike.
        const QPalette palette = option.widget ? option.widget->palette() : option.palette;
        // The Active group is used whatever the window's state, so rows keep their colours in an
        // inactive window.
        const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
        // Headers and subtitles share this 55% shade of the text colour.
        const QColor secondary = colors::withOpacity(text, 0.55);
        if (index.data(kHeaderRole).toBool()) {
            painter->setFont(headerFont());
            painter->setPen(secondary);
            // The header text is aligned to the bottom of a rectangle trimmed by 6 pixels. It
            // therefore sits just above its first tool, with the extra room from sizeHint above
            // it.
            const QRect text = option.rect.adjusted(kInset + 10, 0, -kInset, -6);
            painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                              index.data(Qt::DisplayRole).toString());
            painter->restore();
            return;
        }

        // Only tool rows reach this point, so the item role holds a real tool.
        const auto item = static_cast<SidebarItem>(index.data(kItemRole).toInt());
        const ToolRowGeometry geometry = toolRowGeometry(option.rect);
        const QRectF& background = geometry.background;
        const bool selected = option.state & QStyle::State_Selected;
        const bool hovered = option.state & QStyle::State_MouseOver;
        // Selection wins over hover. A selected row gets a 16% accent fill, while a row that is
        // only hovered gets a 5% text-colour fill.
        if (selected || hovered) {
            QPainterPath shape;
            shape.addRoundedRect(background, 7, 7);
            const QColor fill = selected ? colors::withOpacity(colors::accent(), 0.16)
                                         : colors::withOpacity(text, 0.05);
            painter->fillPath(shape, fill);
        }
        if (option.state & QStyle::State_HasFocus) {
            // The keyboard is on the sidebar: its tool is outlined, as the tables outline their current row.
            painter->setPen(QPen(colors::accent(), 2));
            painter->setBrush(Qt::NoBrush);
            // The ring is drawn one pixel inside the background with a radius of 6 instead of 7,
            // so the 2-pixel pen follows the fill's rounded outline.
            painter->drawRoundedRect(background.adjusted(1, 1, -1, -1), 6, 6);
        }

        SymbolIcons::icon(symbolName(item), colour(item)).paint(painter, geometry.glyph);

        painter->setFont(titleFont());
        painter->setPen(text);
        // The title and subtitle are cut to their rectangles' widths. showsWholeSubtitle measures
        // against the same rectangle to tell whether the subtitle was cut.
        painter->drawText(geometry.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(titleFont()).elidedText(title(item), Qt::ElideRight, geometry.title.width()));
        painter->setFont(subtitleFont());
        painter->setPen(secondary);
        painter->drawText(
            geometry.subtitle, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetrics(subtitleFont()).elidedText(subtitle(item), Qt::ElideRight, geometry.subtitle.width()));
        // This restore matches the save at the top and undoes the font, pen, brush and
        // antialiasing set above.
        painter->restore();
    }
};

} // namespace

// The model and the delegate are children of the view. Mouse tracking and WA_Hover are needed for
// the State_MouseOver hover fill. The final setSelectedItem gives the sidebar a selected tool from
// the start without emitting itemChosen.
SidebarView::SidebarView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("sidebar"));
    setModel(new SidebarModel(this));
    setItemDelegate(new SidebarDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // Header rows and tool rows differ in height, so item sizes cannot be uniform.
    setUniformItemSizes(false);
    setMinimumWidth(200);
    setMaximumWidth(280);
    setSelectedItem(SidebarItem::ImageCompress);
}

// The preferred width is 240, within the 200..280 range set above, and the height is left to
// QListView.
QSize SidebarView::sizeHint() const { return {240, QListView::sizeHint().height()}; }

// The answer uses the row's present visualRect and the same geometry as paint, so it changes with
// the sidebar's width.
bool SidebarView::showsWholeSubtitle(SidebarItem item) const {
    const QRect room = toolRowGeometry(visualRect(indexOf(item))).subtitle;
    return QFontMetrics(subtitleFont()).horizontalAdvance(subtitle(item)) <= room.width();
}

QModelIndex SidebarView::indexOf(SidebarItem item) const {
    // The cast relies on the constructor having installed a SidebarModel.
    return static_cast<SidebarModel*>(model())->indexOf(item);
}

// The flag stops selectionChanged from reporting this change as the user's choice. setCurrentIndex
// also moves the current index, so keyboard navigation starts from this tool.
void SidebarView::setSelectedItem(SidebarItem item) {
    const QModelIndex index = indexOf(item);
    m_settingSelection = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_settingSelection = false;
}

// An empty selection falls back to Image Compress.
SidebarItem SidebarView::selectedItem() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return SidebarItem::ImageCompress;
    return static_cast<SidebarItem>(selected.first().data(kItemRole).toInt());
}

QItemSelectionModel::SelectionFlags SidebarView::selectionCommand(const QModelIndex& index, const QEvent*) const {
    // Only a tool row can become the selection, and it always replaces the previous one.
    if (!index.isValid() || !(model()->flags(index) & Qt::ItemIsSelectable))
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

// The base class runs first so the view updates. Choosing the tool that is already selected
// changes no selection, so nothing is emitted for it.
void SidebarView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QListView::selectionChanged(selected, deselected);
    if (m_settingSelection || selected.indexes().isEmpty())
        return;
    Q_EMIT itemChosen(static_cast<SidebarItem>(selected.indexes().first().data(kItemRole).toInt()));
}

} // namespace kv
