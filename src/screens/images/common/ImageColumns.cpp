// SPDX-License-Identifier: MIT
#include "screens/images/common/ImageColumns.h"

#include "platform/ByteCountFormat.h"
#include "platform/Localization.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/RowActionButtons.h"
#include "widgets/Appearance.h"
#include "widgets/StatusBadge.h"

#include <algorithm>

namespace kv {

// The tooltip lambda captures the key pointer itself, so the text it points to must stay valid for
// as long as the column's tooltip can be asked for; string literals marked with QT_TRID_NOOP meet
// that.
FileListScreen::Column imageNameColumn(const char* dragHintKey) {
    FileListScreen::Column name;
    name.texts.headerKey = QT_TRID_NOOP("table_column_name");
    name.texts.idealWidth = 200;
    name.texts.text = [](const FileItem& item) { return item.name; };
    // The whole name, which a narrow column shortens; and what dragging a finished row does.
    name.texts.toolTip = [dragHintKey](const FileItem& item) {
        // The hint is added only when a key was given and the entry has a current output, so a
        // pending row or a nullptr key gives the bare name.
        return dragHintKey && item.currentOutput() ? item.name + QLatin1Char('\n') + L(dragHintKey) : item.name;
    };
    name.delegate = [](const FileTableModel& table, QObject* parent) -> QAbstractItemDelegate* {
        // Every row gets the same symbol name whatever the entry is. The delegate is made per
        // table and parented to `parent`.
        return new NameCellDelegate(table, [](const FileItem&) { return QStringLiteral("photo.fill"); }, parent);
    };
    return name;
}

FileListScreen::Column inputAndOutputSizeColumn() {
    // One detail look is shared by the width measure and the delegate, so the measured width and
    // the drawn width use the same settings. Its colour is fetched through a lambda when it is
    // needed, not fixed here.
    const TwoLineCellDelegate::DetailLook output{QString(), [] { return colors::secondary(); }, true};
    FileListScreen::Column size;
    size.texts.headerKey = QT_TRID_NOOP("table_column_size");
    size.texts.text = [](const FileItem& item) { return formatByteCount(item.size); };
    size.texts.detail = [](const FileItem& item) {
        // An entry with no output size yet gets an empty second line.
        return item.outputSize ? formatByteCount(*item.outputSize) : QString();
    };
    // `texts` is copied here, after `text` and `detail` are set, so later assignments to
    // `size.texts` do not reach this copy.
    size.texts.cellWidth = [output, texts = size.texts](const FileItem& item) {
        return TwoLineCellDelegate::widthFor({texts.text(item)}, {texts.detail(item)}, output);
    };
    size.delegate = [output](const FileTableModel&, QObject* parent) -> QAbstractItemDelegate* {
        return new TwoLineCellDelegate(output, parent);
    };
    return size;
}

FileListScreen::Column statusColumn() {
    FileListScreen::Column status;
    status.texts.headerKey = QT_TRID_NOOP("table_column_status");
    // The width does not depend on the rows: it is the widest badge among the four states,
    // measured again each time it is asked for.
    status.texts.contentWidth = [] {
        int widest = 0;
        for (const ProcessingStatus& state : {ProcessingStatus::pending(), ProcessingStatus::processing(),
                                              ProcessingStatus::completed(), ProcessingStatus::failed(QString())})
            widest = std::max(widest, StatusBadgeDelegate::widthFor(state));
        return widest;
    };
    // The cell text is the translated badge label for the state's kind, so a failure's message is
    // not part of it.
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

FileListScreen::Column actionsColumn(int buttons) {
    FileListScreen::Column actions;
    actions.texts.headerKey = QT_TRID_NOOP("table_column_actions");
    // Only the header and the width are set here; this column gets no text and no delegate.
    actions.texts.contentWidth = [buttons] { return RowActionButtons::widthFor(buttons); };
    return actions;
}

} // namespace kv
