// SPDX-License-Identifier: MIT
#include "screens/images/resize/ResizeActionsView.h"

namespace kv {

// The single reveal button's predicate passes only for a Completed status, tying the button to
// finished rows; the other values pass through to RowActionButtons unchanged.
ResizeActionsView::ResizeActionsView(const FileItem& file, Action onRevealInFinder, QWidget* parent)
    : RowActionButtons(file,
                       {
                           {QStringLiteral("revealButton"), QStringLiteral("folder"),
                            QT_TRID_NOOP("action_reveal_in_finder"),
                            [](const FileItem& item) { return item.status.kind() == ProcessingStatus::Kind::Completed; },
                            true, std::move(onRevealInFinder)},
                       },
                       parent) {
    setObjectName(QStringLiteral("resizeActions"));
}

} // namespace kv
