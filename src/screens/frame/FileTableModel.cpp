// SPDX-License-Identifier: MIT
#include "screens/frame/FileTableModel.h"

#include "platform/Localization.h"

#include <QSet>

namespace kv {

// Decides whether a kept row needs a dataChanged signal: every field the row shows must match, and
// the error message is compared apart from the status, so a changed message under an equal status
// still repaints the row.
bool sameContent(const FileItem& a, const FileItem& b) {
    return a.id == b.id && a.name == b.name && a.path == b.path && a.size == b.size && a.status == b.status
           && a.status.errorMessage() == b.status.errorMessage() && a.outputSize == b.outputSize
           && a.outputPath == b.outputPath && a.originalFormat == b.originalFormat && a.targetFormat == b.targetFormat;
}

FileTableModel::FileTableModel(Source source, std::vector<FileColumnTexts> columns, QObject* parent)
    : QAbstractTableModel(parent), m_source(std::move(source)), m_columns(std::move(columns)) {
    m_rows = m_source();
    rebuildIndex();
}

// Maps each id to its row; any insertion or removal shifts row numbers, so callers rebuild this
// before relying on it again.
void FileTableModel::rebuildIndex() {
    m_rowById.clear();
    m_rowById.reserve(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row)
        m_rowById.insert(m_rows[row].id, row);
}

void FileTableModel::refresh() {
    const QList<FileItem> fresh = m_source();
    // Counts entries looked at: a full refresh costs both lists, so 10 shown and 11 fresh add 21.
    m_entriesExamined += m_rows.size() + fresh.size();
    QSet<QUuid> freshIds;
    freshIds.reserve(fresh.size());
    for (const FileItem& item : fresh)
        freshIds.insert(item.id);

    // 1. Rows whose entry left, removed bottom-up in runs so each signal covers a contiguous block.
    for (int row = int(m_rows.size()) - 1; row >= 0;) {
        if (freshIds.contains(m_rows[row].id)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !freshIds.contains(m_rows[first - 1].id))
            --first;
        beginRemoveRows({}, first, row);
        m_rows.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
    // Step 2 needs the positions after the removals.
    rebuildIndex();

    // 2. The kept rows must still be in the same order; otherwise the table starts over.
    int kept = 0;
    for (const FileItem& item : fresh) {
        if (!m_rowById.contains(item.id))
            continue;
        if (m_rowById.value(item.id) != kept) {
            beginResetModel();
            m_rows = fresh;
            rebuildIndex();
            endResetModel();
            return;
        }
        ++kept;
    }

    // 3. Walk the fresh list: new entries are inserted in runs where they stand, the others compared.
    for (int row = 0; row < fresh.size();) {
        if (row < m_rows.size() && m_rows[row].id == fresh[row].id) {
            if (!sameContent(m_rows[row], fresh[row])) {
                m_rows[row] = fresh[row];
                Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
            }
            ++row;
            continue;
        }
        int last = row;
        // The index still holds pre-insertion rows, but only membership is asked here.
        while (last + 1 < fresh.size() && !m_rowById.contains(fresh[last + 1].id))
            ++last;
        beginInsertRows({}, row, last);
        for (int i = row; i <= last; ++i)
            m_rows.insert(i, fresh[i]);
        endInsertRows();
        row = last + 1;
    }
    // Insertions shifted every row after them.
    rebuildIndex();
}

void FileTableModel::refreshRow(int row) {
    // The source hands out a shared copy of its list, so taking it costs nothing per row.
    const QList<FileItem> fresh = m_source();
    // Anything beyond the one row, such as a different length or another id at that position,
    // falls back to a full refresh; other rows are not compared.
    if (row < 0 || row >= m_rows.size() || fresh.size() != m_rows.size() || fresh[row].id != m_rows[row].id) {
        refresh();
        return;
    }
    ++m_entriesExamined;
    if (sameContent(m_rows[row], fresh[row]))
        return;
    m_rows[row] = fresh[row];
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void FileTableModel::refreshAppended() {
    const QList<FileItem> fresh = m_source();
    const int shown = int(m_rows.size());
    // Only the id at the last shown position is checked. Shown 3, fresh 5 with the same third id:
    // rows 3..4 are appended.
    if (fresh.size() < shown || (shown > 0 && fresh[shown - 1].id != m_rows.last().id)) {
        refresh();
        return;
    }
    ++m_entriesExamined;
    if (fresh.size() == shown)
        return;
    m_entriesExamined += fresh.size() - shown;
    beginInsertRows({}, shown, int(fresh.size()) - 1);
    for (qsizetype i = shown; i < fresh.size(); ++i) {
        m_rows.append(fresh[i]);
        // Appending at the end moves no existing row, so the index grows in place without a
        // rebuild.
        m_rowById.insert(fresh[i].id, int(i));
    }
    endInsertRows();
}

// Flat table: a valid parent has no children.
int FileTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int FileTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

const FileItem* FileTableModel::entry(int row) const {
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return &m_rows[row];
}

// -1 for an id not listed; withdrawMootClearAll tests for that.
int FileTableModel::rowOf(const QUuid& id) const { return m_rowById.value(id, -1); }

QVariant FileTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FileItem& item = m_rows[index.row()];
    const FileColumnTexts& column = m_columns[std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return column.text ? column.text(item) : QString();
    case Qt::ToolTipRole:
        return column.toolTip ? column.toolTip(item) : QString();
    case DetailRole:
        return column.detail ? column.detail(item) : QString();
    case Qt::AccessibleDescriptionRole:
    case Qt::StatusTipRole:
        // Why the row failed, told by every cell, not only by the badge under the pointer.
        return item.status.errorMessage();
    case IdRole:
        return item.id;
    default:
        return {};
    }
}

QVariant FileTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers within the configured columns have data; vertical headers get
    // nothing.
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return {};
    if (role == Qt::DisplayRole && m_columns[std::size_t(section)].headerKey)
        return L(m_columns[std::size_t(section)].headerKey);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags FileTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Rows are neither selectable nor editable; drags are started by the view for outputs only.
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

} // namespace kv
