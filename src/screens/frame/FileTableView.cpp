// SPDX-License-Identifier: MIT
#include "screens/frame/FileTableView.h"

#include "platform/Localization.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/FileIntake.h"
#include "screens/frame/FileTableModel.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"
#include "widgets/ToolTipWrapper.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace kv {
namespace {

// A name keeps this much while other columns can give way: the icon and a dozen letters.
constexpr int kReadableNameWidth = 120;
// The narrowest a name gets when nothing else can give way: a few letters either side of its ellipsis.
constexpr int kNarrowestNameWidth = 96;

QString cssColour(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

} // namespace

FileTableView::FileTableView(FileTableModel& model, Behaviour behaviour, QWidget* parent)
    : QTableView(parent), m_model(model), m_behaviour(std::move(behaviour)) {
    setObjectName(QStringLiteral("fileTable"));
    setModel(&m_model);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Drags are started here, for outputs only; the table itself never takes drops (the screen does).
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    setMouseTracking(true);

    verticalHeader()->hide();
    const int rowHeight = QFontMetrics(textStyles::body()).height() + 4 + QFontMetrics(textStyles::caption()).height()
                          + 2 * kCellVerticalPadding + 8;
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);

    QHeaderView* header = horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(40);
    // A flat header whose titles line up with the cells' content.
    const QColor line = colors::withOpacity(palette().color(QPalette::WindowText), 0.12);
    const QColor title = colors::secondary();
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background: palette(base); border: none;"
                                         " border-bottom: 1px solid %1; padding: 6px 8px; color: %2; }")
                              .arg(cssColour(line), cssColour(title)));
    QFont headerFont = textStyles::caption();
    headerFont.setWeight(QFont::Medium);
    header->setFont(headerFont);
    for (const FileColumnTexts& texts : m_model.columns()) {
        const int column = int(m_roomyWidths.size());
        // A column sized to its content is as wide as its widest value (or cell) or its title, and no wider.
        const bool sizedByContent = texts.contentWidth || texts.cellWidth;
        const int width = texts.contentWidth ? std::max(texts.contentWidth(), header->sectionSizeHint(column))
                          : texts.cellWidth  ? header->sectionSizeHint(column)
                                             : texts.idealWidth;
        header->resizeSection(column, width);
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        m_roomyWidths.push_back(width);
        m_narrowestWidths.push_back(sizedByContent ? width : texts.minimumWidth);
        m_userSized.push_back(false);
    }
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // A lone name takes whatever room is left, however it is dragged.
        if (m_fitting || column >= int(m_roomyWidths.size()) || (column == 0 && sharingColumns() == 1))
            return;
        // The user widened or narrowed a column: that is its width from now on. A name dragged so leaves the
        // rest to the other names, and gives way in a narrow window down to a readable width.
        m_roomyWidths[std::size_t(column)] = size;
        m_userSized[std::size_t(column)] = true;
        if (sharesNameRoom(column)) {
            m_narrowestWidths[std::size_t(column)] = kReadableNameWidth;
            for (int other = 0; other < int(m_userSized.size()); ++other) {
                if (other != column && sharesNameRoom(other))
                    m_userSized[std::size_t(other)] = false;
            }
        }
        fitColumns();
    });
    // Rows that arrive or change may hold wider values; a list emptied or read anew is measured anew. Rows that
    // leave do not narrow a column: it stays as it was rather than jump while the user works on the list.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { measureCells(first, last); });
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                measureCells(topLeft.row(), bottomRight.row());
            });
    connect(&m_model, &QAbstractItemModel::modelReset, this,
            [this] { measureCells(0, m_model.rowCount() - 1, true); });
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (m_model.rowCount() == 0)
            measureCells(0, -1, true);
    });
    measureCells(0, m_model.rowCount() - 1);

    setContextMenuPolicy(Qt::DefaultContextMenu);

    if (m_behaviour.actionsColumn >= 0 && m_behaviour.makeActions) {
        connect(&m_model, &QAbstractItemModel::rowsInserted, this, &FileTableView::makeActionViewsInSight);
        connect(&m_model, &QAbstractItemModel::modelReset, this, &FileTableView::makeActionViewsInSight);
        connect(&m_model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    updateActionViews(topLeft.row(), bottomRight.row());
                });
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FileTableView::makeActionViewsInSight);
        makeActionViewsInSight();
    }
}

void FileTableView::makeActionViewsInSight() {
    const int rows = m_model.rowCount();
    if (m_behaviour.actionsColumn < 0 || !m_behaviour.makeActions || rows == 0 || !holdsModel())
        return;
    // The rows on screen and a few either side: a list of many thousand entries opens as fast as a short one,
    // rows get their views as they scroll into sight, and the table moves only a screenful of views whenever
    // rows come or go. The rows on screen are those the viewport's edges fall on, whatever their heights: a
    // tool's rows may be shorter or taller than the default (Batch Rename's wrapped names), and vary from row to
    // row.
    constexpr int kMargin = 3;
    const int top = std::max(0, rowAt(0));
    const int bottom = rowAt(std::max(0, viewport()->height() - 1));
    const int first = std::max(0, top - kMargin);
    const int last = std::min(rows - 1, (bottom < 0 ? rows - 1 : bottom) + kMargin);
    // Views far from sight go: each one the table holds is moved and checked whenever rows come or go.
    for (qsizetype i = m_actionCells.size() - 1; i >= 0; --i) {
        const QPersistentModelIndex cell = m_actionCells[i];
        if (cell.isValid() && cell.row() >= first && cell.row() <= last)
            continue;
        m_actionCells.removeAt(i);
        if (!cell.isValid())
            continue;
        // Deleted once control is back in the event loop: it may be handling an event right now.
        if (QWidget* view = indexWidget(cell)) {
            setIndexWidget(cell, nullptr);
            view->hide();
            view->deleteLater();
        }
    }
    for (int row = first; row <= last; ++row) {
        if (!existingActionsView(row))
            makeActionView(row);
    }
}

bool FileTableView::holdsModel() const {
    // The headers take the model first and report their new sections, which asks for a layout pass, while the
    // view itself still has none: a cell's widget handed over then is not taken, and would stay a live set of
    // buttons of no row at the viewport's corner.
    return model() == &m_model;
}

RowActionsView* FileTableView::makeActionView(int row) {
    const FileItem* item = m_model.entry(row);
    if (!item || !holdsModel())
        return nullptr;
    RowActionsView* view = m_behaviour.makeActions(*item, viewport());
    view->installEventFilter(this);
    // A press on one of its buttons makes the row current too.
    for (QWidget* child : view->findChildren<QWidget*>())
        child->installEventFilter(this);
    ++m_work.actionViewsSet;
    const QModelIndex cell = m_model.index(row, m_behaviour.actionsColumn);
    setIndexWidget(cell, view);
    if (indexWidget(cell) != view) {
        // Not the cell's: the table would neither place nor remove it.
        delete view;
        return nullptr;
    }
    m_actionCells.append(QPersistentModelIndex(cell));
    return view;
}

void FileTableView::updateActionViews(int first, int last) {
    for (int row = first; row <= last; ++row) {
        if (RowActionsView* view = existingActionsView(row))
            if (const FileItem* item = m_model.entry(row)) {
                view->setFile(*item);
                ++m_work.actionViewsSet;
            }
    }
}

RowActionsView* FileTableView::actionsView(int row) {
    if (m_behaviour.actionsColumn < 0 || !m_behaviour.makeActions)
        return nullptr;
    if (RowActionsView* view = existingActionsView(row))
        return view;
    return makeActionView(row);
}

RowActionsView* FileTableView::existingActionsView(int row) const {
    if (m_behaviour.actionsColumn < 0)
        return nullptr;
    return qobject_cast<RowActionsView*>(indexWidget(m_model.index(row, m_behaviour.actionsColumn)));
}

int FileTableView::rowOfActionsView(const QObject* view) const {
    if (m_behaviour.actionsColumn < 0)
        return -1;
    const int column = m_behaviour.actionsColumn;
    if (const auto* widget = qobject_cast<const QWidget*>(view)) {
        // The row under the view's middle; checked, since a view may sit anywhere while the table lays out.
        const int row = rowAt(widget->geometry().center().y());
        if (row >= 0 && indexWidget(m_model.index(row, column)) == widget)
            return row;
    }
    for (int row = 0; row < m_model.rowCount(); ++row) {
        if (existingActionsView(row) == view)
            return row;
    }
    return -1;
}

void FileTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitColumns();
}

void FileTableView::updateGeometries() {
    ++m_work.layouts;
    QTableView::updateGeometries();
    // A layout pass follows every change of what the viewport shows besides a scroll: rows that changed height
    // (a tool fitting rows to their content), rows removed or moved above, a new viewport size.
    makeActionViewsInSight();
}

int FileTableView::sizeHintForRow(int row) const {
    ++m_work.sizeHints;
    return QTableView::sizeHintForRow(row);
}

int FileTableView::sizeHintForColumn(int column) const {
    ++m_work.sizeHints;
    return QTableView::sizeHintForColumn(column);
}

FileTableView::Work FileTableView::work() const {
    Work work = m_work;
    work.entriesExamined = m_model.entriesExamined();
    for (int column = 0; column < m_model.columnCount(); ++column) {
        if (const auto* names = qobject_cast<const NameCellDelegate*>(itemDelegateForColumn(column)))
            work.namesOrdered += names->namesOrdered();
    }
    work.actionViewsAlive = int(m_actionCells.size());
    return work;
}

QMenu* FileTableView::contextMenuFor(const QModelIndex& index, QWidget* parent) {
    const FileItem* item = m_model.entry(index);
    if (!item)
        return nullptr;
    auto* menu = new QMenu(parent);
    // Why a failed row failed comes first: it is what the person is after on such a row.
    if (m_behaviour.explainFailure && hasFailureReason(*item)) {
        QAction* explain = menu->addAction(
            SymbolIcons::icon(QStringLiteral("xmark.circle.fill"), colors::red()), L("action_show_failure"));
        explain->setObjectName(QStringLiteral("failureReasonAction"));
        const FileItem entry = *item;
        connect(explain, &QAction::triggered, this, [this, entry] { m_behaviour.explainFailure(entry); });
        menu->addSeparator();
    }
    // The row's own buttons next, so the keyboard reaches everything a click on the row could do.
    if (RowActionsView* actions = actionsView(index.row()))
        actions->addActionsTo(*menu);
    if (m_behaviour.copy) {
        if (!menu->isEmpty() && !menu->actions().constLast()->isSeparator())
            menu->addSeparator();
        QAction* copy = menu->addAction(
            SymbolIcons::icon(QStringLiteral("doc.on.doc"), palette().color(QPalette::Text)), L("action_copy"));
        copy->setObjectName(QStringLiteral("copyAction"));
        const FileItem entry = *item;
        connect(copy, &QAction::triggered, this, [this, entry] { m_behaviour.copy(entry); });
    }
    // A failed row without buttons or copy: no separator left dangling under its first item.
    if (!menu->isEmpty() && menu->actions().constLast()->isSeparator())
        menu->removeAction(menu->actions().constLast());
    if (menu->isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void FileTableView::showContextMenu(const QModelIndex& index, const QPoint& globalPos, bool fromKeyboard) {
    QMenu* menu = contextMenuFor(index, this);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
    // Opened from the keyboard, the menu starts on its first item that can be taken, so that Return takes it.
    if (!fromKeyboard)
        return;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isEnabled()) {
            menu->setActiveAction(action);
            return;
        }
    }
}

bool FileTableView::startRowDrag(int row) {
    const FileItem* item = m_model.entry(row);
    if (!item || !m_behaviour.dragFile)
        return false;
    const std::optional<QString> path = m_behaviour.dragFile(*item);
    if (!path)
        return false;
    Q_EMIT dragStarted(*path);
    auto* drag = new QDrag(this);
    drag->setMimeData(intake::fileDragData(*path));
    const int side = 32;
    drag->setPixmap(SymbolIcons::icon(QStringLiteral("photo.fill"), colors::accent()).pixmap(QSize(side, side)));
    // A copy is all a drag offers: a file manager that would move the file is refused the move.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    return true;
}

void FileTableView::mousePressEvent(QMouseEvent* event) {
    m_pressedRow = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()).row() : -1;
    m_pressPosition = event->position().toPoint();
    // The row under the pointer becomes current where it stands: content that moved under a press would take
    // the release somewhere else.
    const bool autoScrolls = hasAutoScroll();
    setAutoScroll(false);
    QTableView::mousePressEvent(event);
    setAutoScroll(autoScrolls);
}

void FileTableView::makeCurrentInPlace(int row) {
    if (row < 0 || row >= m_model.rowCount() || currentIndex().row() == row)
        return;
    const bool autoScrolls = hasAutoScroll();
    setAutoScroll(false);
    setCurrentIndex(m_model.index(row, 0));
    setAutoScroll(autoScrolls);
}

void FileTableView::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressedRow >= 0 && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = m_pressedRow;
        m_pressedRow = -1;
        startRowDrag(row);
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void FileTableView::mouseReleaseEvent(QMouseEvent* event) {
    m_pressedRow = -1;
    QTableView::mouseReleaseEvent(event);
}

bool FileTableView::eventFilter(QObject* watched, QEvent* event) {
    // A press on a row's button: the keyboard carries on from that row; the button still gets the press.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && qobject_cast<RowActionsView*>(watched->parent()))
        makeCurrentInPlace(rowOfActionsView(watched->parent()));
    // The actions views cover their cells; they still offer the row's menu and drag.
    if (qobject_cast<RowActionsView*>(watched)) {
        auto* view = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::ContextMenu: {
            const int row = rowOfActionsView(watched);
            if (row >= 0)
                showContextMenu(m_model.index(row, m_behaviour.actionsColumn),
                                static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int row = rowOfActionsView(watched);
            m_pressedRow = mouse->button() == Qt::LeftButton ? row : -1;
            m_pressPosition = view->mapTo(viewport(), mouse->position().toPoint());
            makeCurrentInPlace(row);
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = view->mapTo(viewport(), mouse->position().toPoint());
            if (m_pressedRow >= 0 && (mouse->buttons() & Qt::LeftButton)
                && (at - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
                const int row = m_pressedRow;
                m_pressedRow = -1;
                startRowDrag(row);
                return true;
            }
            return false;
        }
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void FileTableView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The menu key opens the current row's menu under that row.
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return;
        const QRect cell = visualRect(m_model.index(current.row(), 0));
        showContextMenu(current, viewport()->mapToGlobal(cell.bottomLeft() + QPoint(12, 0)), /*fromKeyboard=*/true);
        return;
    }
    showContextMenu(indexAt(event->pos()), event->globalPos());
}

void FileTableView::keyPressEvent(QKeyEvent* event) {
    // Shift+F10 opens the current row's menu, as the menu key does.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos(), Qt::NoModifier);
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const FileItem* item = m_model.entry(currentIndex());
        if (item && m_behaviour.explainFailure && hasFailureReason(*item)) {
            // The whole reason, in a window that stays while it is read; the tooltip would only cover it.
            QToolTip::hideText();
            const FileItem entry = *item;
            m_behaviour.explainFailure(entry);
        } else {
            if (item && m_behaviour.activate) {
                const FileItem entry = *item;
                m_behaviour.activate(entry);
            }
            tellFailureOfCurrentRow();
        }
        event->accept();
        return;
    }
    default:
        QTableView::keyPressEvent(event);
    }
}

bool FileTableView::sharesNameRoom(int column) const {
    const auto& columns = m_model.columns();
    return column == 0 || (column < int(columns.size()) && columns[std::size_t(column)].sharesNameRoom);
}

int FileTableView::sharingColumns() const {
    int count = 0;
    for (int column = 0; column < int(m_model.columns().size()); ++column)
        count += sharesNameRoom(column) ? 1 : 0;
    return count;
}

void FileTableView::fitColumns() {
    QHeaderView* header = horizontalHeader();
    const int count = std::min(header->count(), int(m_roomyWidths.size()));
    if (count == 0)
        return;
    std::vector<int> widths(m_roomyWidths.begin(), m_roomyWidths.begin() + count);
    // The names that share the room left, in equal parts: every one the user has not sized (the name at least).
    std::vector<int> sharers;
    for (int column = 0; column < count; ++column) {
        if (sharesNameRoom(column) && !m_userSized[std::size_t(column)])
            sharers.push_back(column);
    }
    if (sharers.empty())
        sharers.push_back(0);
    const auto shares = [&sharers](int column) {
        return std::find(sharers.begin(), sharers.end(), column) != sharers.end();
    };
    const auto narrowest = [&](int column) {
        const int minimum = m_narrowestWidths[std::size_t(column)];
        return minimum > 0 ? std::min(minimum, widths[std::size_t(column)]) : widths[std::size_t(column)];
    };
    int others = 0;
    int slack = 0;
    for (int column = 0; column < count; ++column) {
        if (shares(column))
            continue;
        others += widths[std::size_t(column)];
        slack += widths[std::size_t(column)] - narrowest(column);
    }
    const int room = viewport()->width();
    const int names = int(sharers.size());
    // What the other columns give up so that each name keeps a readable width, shared by how much each can.
    int deficit = std::clamp(names * kReadableNameWidth - (room - others), 0, slack);
    for (int column = 0; column < count && deficit > 0 && slack > 0; ++column) {
        if (shares(column))
            continue;
        const int canGive = widths[std::size_t(column)] - narrowest(column);
        const int gives = std::min(canGive, (deficit * canGive + slack - 1) / slack);
        widths[std::size_t(column)] -= gives;
        others -= gives;
        deficit -= gives;
        slack -= canGive;
    }
    // Each name's text gets an equal part of what is left beside the symbols the names show.
    const auto besideText = [this](int column) {
        return m_model.columns()[std::size_t(column)].besideText;
    };
    int texts = room - others;
    for (const int column : sharers)
        texts -= besideText(column);
    for (int i = 0; i < names; ++i) {
        const int column = sharers[std::size_t(i)];
        const int share = texts / names + (i < texts % names ? 1 : 0) + besideText(column);
        widths[std::size_t(column)] = std::max(kNarrowestNameWidth, share);
    }
    m_fitting = true;
    for (int column = 0; column < count; ++column) {
        if (header->sectionSize(column) != widths[std::size_t(column)])
            header->resizeSection(column, widths[std::size_t(column)]);
    }
    m_fitting = false;
}

void FileTableView::measureCells(int first, int last, bool afresh) {
    const auto& columns = m_model.columns();
    const int count = std::min(int(columns.size()), int(m_roomyWidths.size()));
    bool changed = false;
    for (int column = 1; column < count; ++column) {
        const auto& cellWidth = columns[std::size_t(column)].cellWidth;
        if (!cellWidth || m_userSized[std::size_t(column)])
            continue;
        int widest = afresh ? horizontalHeader()->sectionSizeHint(column) : m_roomyWidths[std::size_t(column)];
        for (int row = std::max(first, 0); row <= last; ++row) {
            if (const FileItem* item = m_model.entry(row)) {
                ++m_work.sizeHints;
                widest = std::max(widest, cellWidth(*item));
            }
        }
        if (widest != m_roomyWidths[std::size_t(column)]) {
            m_roomyWidths[std::size_t(column)] = widest;
            m_narrowestWidths[std::size_t(column)] = widest;
            changed = true;
        }
    }
    if (!changed)
        return;
    fitColumns();
    updateGeometry();
}

QSize FileTableView::minimumSizeHint() const {
    // Room for every column at its narrowest beside a scroll bar, so that a narrow window gives up other room
    // (the sidebar's) before the list scrolls sideways.
    const QHeaderView* header = horizontalHeader();
    const int count = std::min(header->count(), int(m_narrowestWidths.size()));
    const bool namesShare = sharingColumns() > 1;
    int width = 0;
    for (int column = 0; column < count; ++column) {
        const int minimum = m_narrowestWidths[std::size_t(column)];
        if (namesShare && sharesNameRoom(column))
            width += kReadableNameWidth; // a name that shares the room with another
        else if (column == 0)
            width += kNarrowestNameWidth;
        else if (minimum > 0)
            width += minimum;
        else
            width += header->sectionResizeMode(column) == QHeaderView::Fixed ? header->sectionSize(column)
                                                                               : m_roomyWidths[std::size_t(column)];
    }
    width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2 * frameWidth();
    const QSize own = QTableView::minimumSizeHint();
    return {std::max(own.width(), width), own.height()};
}

void FileTableView::focusInEvent(QFocusEvent* event) {
    const bool byPointer = event->reason() == Qt::MouseFocusReason;
    // Focus that came with a click leaves the list where it is: the click belongs to what is under the
    // pointer (a row's button, say), which must not move away before the button is released. The pressed
    // row becomes current as the press arrives.
    const bool autoScrolls = hasAutoScroll();
    if (byPointer)
        setAutoScroll(false);
    QTableView::focusInEvent(event);
    setAutoScroll(autoScrolls);
    if (!byPointer) {
        if (!currentIndex().isValid() && m_model.rowCount() > 0)
            setCurrentIndex(m_model.index(0, 0));
        // The row the keyboard is on comes into sight, also one scrolled away since.
        if (currentIndex().isValid())
            scrollTo(currentIndex());
    }
    updateRow(currentIndex().row());
    if (m_model.rowCount() == 0)
        viewport()->update();
    if (event->reason() != Qt::MouseFocusReason)
        tellFailureOfCurrentRow();
}

void FileTableView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    updateRow(currentIndex().row());
    if (m_model.rowCount() == 0)
        viewport()->update();
}

void FileTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    updateRow(previous.row());
    updateRow(current.row());
    if (hasFocus() && current.row() != previous.row())
        tellFailureOfCurrentRow();
}

QModelIndex FileTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
}

bool FileTableView::hasFailureReason(const FileItem& item) {
    return item.status.kind() == ProcessingStatus::Kind::Failed && !item.status.errorMessage().isEmpty();
}

void FileTableView::tellFailureOfCurrentRow() {
    const FileItem* item = m_model.entry(currentIndex());
    if (!item || !hasFailureReason(*item)) {
        QToolTip::hideText();
        return;
    }
    const QRect cell = visualRect(m_model.index(currentIndex().row(), 0));
    // Given the row, so that it moves to the next row that failed for the same reason.
    const QRect row(0, cell.top(), viewport()->width(), cell.height());
    ToolTipWrapper::showText(viewport()->mapToGlobal(cell.bottomLeft() + QPoint(12, 0)),
                             item->status.errorMessage(), viewport(), row);
}

void FileTableView::updateRow(int row) {
    if (row < 0 || row >= m_model.rowCount())
        return;
    const QRect first = visualRect(m_model.index(row, 0));
    viewport()->update(QRect(0, first.top(), viewport()->width(), first.height()));
}

void FileTableView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (hasFocus() && currentIndex().isValid()) {
        // The current row, for someone moving through the table with the keyboard.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect cell = visualRect(m_model.index(currentIndex().row(), 0));
        const QRectF row(1.5, cell.top() + 1.5, viewport()->width() - 3, cell.height() - 3);
        painter.setPen(QPen(colors::accent(), 2));
        painter.setBrush(colors::withOpacity(colors::accent(), 0.08));
        painter.drawRoundedRect(row, 5, 5);
    } else if (hasFocus() && m_model.rowCount() == 0) {
        // An empty list with the keyboard on it is outlined as a whole.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors::accent(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(2, 2, -2, -2), 5, 5);
    }
    if (m_model.rowCount() > 0 || m_behaviour.emptyTitle.isEmpty())
        return;
    // An empty table says what it is for.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = viewport()->rect();
    const QColor muted = colors::secondary();
    const int iconSide = 56;
    const QFont titleFont = textStyles::scaled(17, QFont::DemiBold);
    const QFont messageFont = textStyles::body();
    const int titleHeight = QFontMetrics(titleFont).height();
    // The message wraps over as many lines as the width needs: a narrow window must not cut it off.
    const int textWidth = std::max(1, area.width() - 40);
    const int messageHeight = QFontMetrics(messageFont)
                                  .boundingRect(QRect(0, 0, textWidth, 0), Qt::AlignHCenter | Qt::TextWordWrap,
                                                m_behaviour.emptyMessage)
                                  .height();
    const int total = iconSide + 14 + titleHeight + 6 + messageHeight;
    int y = area.center().y() - total / 2;
    if (!m_behaviour.emptySymbol.isEmpty())
        SymbolIcons::icon(m_behaviour.emptySymbol, colors::withOpacity(muted, 0.55))
            .paint(&painter, QRect(area.center().x() - iconSide / 2, y, iconSide, iconSide));
    y += iconSide + 14;
    painter.setFont(titleFont);
    painter.setPen(colors::withOpacity(palette().color(QPalette::Text), 0.75));
    painter.drawText(QRect(area.left() + 20, y, textWidth, titleHeight), Qt::AlignCenter,
                     m_behaviour.emptyTitle);
    y += titleHeight + 6;
    painter.setFont(messageFont);
    painter.setPen(muted);
    painter.drawText(QRect(area.left() + 20, y, textWidth, messageHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     m_behaviour.emptyMessage);
}

} // namespace kv
