// SPDX-License-Identifier: MIT
#include "screens/frame/FileTableView.h"

#include "platform/Localization.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/FileIntake.h"
#include "screens/frame/FileTableModel.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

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
#include <QToolTip>

#include <algorithm>

namespace kv {
namespace {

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
    const auto& columns = m_model.columns();
    for (int column = 0; column < int(columns.size()); ++column) {
        header->resizeSection(column, columns[std::size_t(column)].idealWidth);
        header->setSectionResizeMode(column, QHeaderView::Interactive);
    }
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (column != 0)
            fitNameColumn();
    });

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
    if (m_behaviour.actionsColumn < 0 || !m_behaviour.makeActions || rows == 0)
        return;
    // The rows on screen and a screenful either side: a list of many thousand entries opens as fast as a short
    // one, and rows get their views as they scroll into sight.
    const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) + 1);
    const int top = std::max(0, rowAt(0));
    const int first = std::max(0, top - page);
    const int last = std::min(rows - 1, top + 2 * page);
    for (int row = first; row <= last; ++row) {
        if (!existingActionsView(row))
            makeActionView(row);
    }
}

RowActionsView* FileTableView::makeActionView(int row) {
    const FileItem* item = m_model.entry(row);
    if (!item)
        return nullptr;
    RowActionsView* view = m_behaviour.makeActions(*item, viewport());
    view->installEventFilter(this);
    setIndexWidget(m_model.index(row, m_behaviour.actionsColumn), view);
    return view;
}

void FileTableView::updateActionViews(int first, int last) {
    for (int row = first; row <= last; ++row) {
        if (RowActionsView* view = existingActionsView(row))
            if (const FileItem* item = m_model.entry(row))
                view->setFile(*item);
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
    placeFooter();
    fitNameColumn();
    makeActionViewsInSight();
}

void FileTableView::setFooter(QWidget* footer) {
    if (m_footer)
        m_footer->removeEventFilter(this);
    m_footer = footer;
    if (footer) {
        footer->setParent(this);
        footer->installEventFilter(this);
    }
    placeFooter();
}

void FileTableView::updateGeometries() {
    // The table sets its margins for the header here, which would take the footer's room away again.
    QTableView::updateGeometries();
    placeFooter();
}

void FileTableView::placeFooter() {
    const bool shown = m_footer && !m_footer->isHidden();
    const int height = shown ? m_footer->sizeHint().height() : 0;
    QMargins margins = viewportMargins();
    if (margins.bottom() != height) {
        margins.setBottom(height);
        setViewportMargins(margins);
    }
    if (shown) {
        const QRect view = viewport()->geometry();
        m_footer->setGeometry(view.left(), view.bottom() + 1, view.width(), height);
        m_footer->raise();
    }
}

QMenu* FileTableView::contextMenuFor(const QModelIndex& index, QWidget* parent) {
    const FileItem* item = m_model.entry(index);
    if (!item)
        return nullptr;
    auto* menu = new QMenu(parent);
    // The row's own buttons first, so the keyboard reaches everything a click on the row could do.
    if (RowActionsView* actions = actionsView(index.row()))
        actions->addActionsTo(*menu);
    if (m_behaviour.copy) {
        if (!menu->isEmpty())
            menu->addSeparator();
        QAction* copy = menu->addAction(
            SymbolIcons::icon(QStringLiteral("doc.on.doc"), palette().color(QPalette::Text)), L("action_copy"));
        copy->setObjectName(QStringLiteral("copyAction"));
        const FileItem entry = *item;
        connect(copy, &QAction::triggered, this, [this, entry] { m_behaviour.copy(entry); });
    }
    if (menu->isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void FileTableView::showContextMenu(const QModelIndex& index, const QPoint& globalPos) {
    QMenu* menu = contextMenuFor(index, this);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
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
    QTableView::mousePressEvent(event);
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
    if (watched == m_footer) {
        const QEvent::Type type = event->type();
        if (type == QEvent::ShowToParent || type == QEvent::HideToParent || type == QEvent::LayoutRequest)
            placeFooter();
        return QTableView::eventFilter(watched, event);
    }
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
            m_pressedRow = mouse->button() == Qt::LeftButton ? rowOfActionsView(watched) : -1;
            m_pressPosition = view->mapTo(viewport(), mouse->position().toPoint());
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
        showContextMenu(current, viewport()->mapToGlobal(cell.bottomLeft() + QPoint(12, 0)));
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
        if (item && m_behaviour.activate) {
            const FileItem entry = *item;
            m_behaviour.activate(entry);
        }
        tellFailureOfCurrentRow();
        event->accept();
        return;
    }
    default:
        QTableView::keyPressEvent(event);
    }
}

void FileTableView::fitNameColumn() {
    // Names give way down to this before the table scrolls sideways: room for the icon and a dozen letters,
    // the rest elided in the middle.
    constexpr int kMinimumNameWidth = 120;
    QHeaderView* header = horizontalHeader();
    if (header->count() == 0)
        return;
    int others = 0;
    for (int column = 1; column < header->count(); ++column)
        others += header->sectionSize(column);
    const int width = std::max(kMinimumNameWidth, viewport()->width() - others);
    if (header->sectionSize(0) != width)
        header->resizeSection(0, width);
}

void FileTableView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (!currentIndex().isValid() && m_model.rowCount() > 0)
        setCurrentIndex(m_model.index(0, 0));
    // The row the keyboard is on comes into sight, also one scrolled away since.
    if (currentIndex().isValid())
        scrollTo(currentIndex());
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

void FileTableView::tellFailureOfCurrentRow() {
    const FileItem* item = m_model.entry(currentIndex());
    if (!item || item->status.kind() != ProcessingStatus::Kind::Failed || item->status.errorMessage().isEmpty()) {
        QToolTip::hideText();
        return;
    }
    const QRect cell = visualRect(m_model.index(currentIndex().row(), 0));
    QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft() + QPoint(12, 0)), item->status.errorMessage(),
                       viewport());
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
