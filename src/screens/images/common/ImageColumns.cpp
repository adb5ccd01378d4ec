// SPDX-License-Identifier: MIT
#include "screens/images/common/ImageColumns.h"

#include "platform/Localization.h"
#include "screens/frame/FileCells.h"
#include "widgets/StatusBadge.h"

#include <algorithm>

namespace kv {

FileListScreen::Column imageNameColumn(const char* dragHintKey) {
    FileListScreen::Column name;
    name.texts.headerKey = QT_TRID_NOOP("table_column_name");
    name.texts.idealWidth = 200;
    name.texts.text = [](const FileItem& item) { return item.name; };
    // The whole name, which a narrow column shortens; and what dragging a finished row does.
    name.texts.toolTip = [dragHintKey](const FileItem& item) {
        return dragHintKey && item.currentOutput() ? item.name + QLatin1Char('\n') + L(dragHintKey) : item.name;
    };
    name.delegate = [](const FileTableModel& table, QObject* parent) -> QAbstractItemDelegate* {
        return new NameCellDelegate(table, [](const FileItem&) { return QStringLiteral("photo.fill"); }, parent);
    };
    return name;
}

FileListScreen::Column statusColumn(int idealWidth) {
    FileListScreen::Column status;
    status.texts.headerKey = QT_TRID_NOOP("table_column_status");
    status.texts.idealWidth = idealWidth;
    status.texts.minimumWidth = std::min(idealWidth, statusColumnMinimumWidth());
    status.texts.text = [](const FileItem& item) { return L(statusBadgeLook(item.status.kind()).labelKey); };
    status.delegate = [](const FileTableModel& table, QObject* parent) -> QAbstractItemDelegate* {
        return new StatusBadgeDelegate(
            [&table](const QModelIndex& index) -> std::optional<ProcessingStatus> {
                if (const FileItem* item = table.entry(index))
                    return item->status;
                return std::nullopt;
            },
            parent);
    };
    return status;
}

int statusColumnMinimumWidth() {
    int widest = 0;
    for (const ProcessingStatus& status : {ProcessingStatus::pending(), ProcessingStatus::processing(),
                                           ProcessingStatus::completed(), ProcessingStatus::failed(QString())})
        widest = std::max(widest, StatusBadgePainter::sizeHint(status).width());
    return widest + 12; // the badge delegate's 6 pixels on either side
}

} // namespace kv
