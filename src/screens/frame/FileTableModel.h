// SPDX-License-Identifier: MIT
#pragma once

#include "workflows/FileItem.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace kv {

// What one column of a file table shows of an entry. Only the header and the texts live here; how a cell is
// drawn is the view's business (see FileTableView).
struct FileColumnTexts {
    const char* headerKey = nullptr;
    int idealWidth = 100;
    std::function<QString(const FileItem&)> text;    // Qt::DisplayRole
    std::function<QString(const FileItem&)> detail;  // FileTableModel::DetailRole, a second line (may be empty)
    std::function<QString(const FileItem&)> toolTip; // Qt::ToolTipRole
    // How far the column gives way in a narrow window (what its widest content needs); 0: never below its ideal
    // width. The table asks the window for the room its columns need at their narrowest.
    int minimumWidth = 0;
    // The width the column's widest value takes, its cell's padding included. When given, the column is that
    // wide, or as wide as its title where that is wider, at every window size (idealWidth and minimumWidth are
    // not used), and the name column takes all the room such columns leave.
    std::function<int()> contentWidth = nullptr;
    // The width this entry's cell takes, its padding included. When given, the column is as wide as the widest
    // cell its rows have shown, or as its title where that is wider, at every window size: it grows as wider
    // values come and narrows only when the list is emptied or read anew, and the name takes the rest.
    std::function<int(const FileItem&)> cellWidth = nullptr;
    // The column shares the room the other columns leave with the name, in equal parts (a second name beside
    // the first); idealWidth is not used. Dragged by the user, it keeps its width and the name takes the rest.
    bool sharesNameRoom = false;
    // What the cell shows beside its text (a leading symbol), for a column that shares the name's room: the
    // columns that share it get equal room for their texts, so that a symbol costs its own column only.
    int besideText = 0;
};

// A tool's file list as a table, one row per entry, rows keyed by the entry's id. The adapter keeps its own
// copy of the list and, when told the list changed, works out what happened: rows that left are removed,
// rows that arrived are inserted and rows whose entry changed get dataChanged. A list the user works on is
// therefore never reset (which would lose scroll position, hover and open editors); only a reordering
// falls back to a reset. Main thread only.
class FileTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, DetailRole };

    using Source = std::function<QList<FileItem>()>;

    FileTableModel(Source source, std::vector<FileColumnTexts> columns, QObject* parent = nullptr);

    // Reads the source again and brings the rows up to date.
    void refresh();
    // The source changed the entry in this row only (a job started or finished): that row alone is compared
    // and, when it differs, updated. Falls back to refresh() when the row no longer holds the same entry.
    void refreshRow(int row);
    // The source appended entries at its end: they are inserted without comparing the other rows. Falls back
    // to refresh() when the rows before them are not the ones shown.
    void refreshAppended();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The entry shown in a row, as the table last took it from the source.
    const FileItem* entry(int row) const;
    const FileItem* entry(const QModelIndex& index) const { return index.isValid() ? entry(index.row()) : nullptr; }
    // The row of an entry; -1 when it is not listed.
    int rowOf(const QUuid& id) const;
    const std::vector<FileColumnTexts>& columns() const { return m_columns; }

    // Entries compared with or taken from the source so far: what bringing the rows up to date has cost.
    qint64 entriesExamined() const { return m_entriesExamined; }

private:
    void rebuildIndex();

    Source m_source;
    std::vector<FileColumnTexts> m_columns;
    QList<FileItem> m_rows;
    QHash<QUuid, int> m_rowById;
    qint64 m_entriesExamined = 0;
};

// Whether two versions of an entry would show differently.
bool sameContent(const FileItem& a, const FileItem& b);

} // namespace kv
