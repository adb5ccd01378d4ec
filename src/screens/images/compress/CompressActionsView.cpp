// SPDX-License-Identifier: MIT
#include "screens/images/compress/CompressActionsView.h"

namespace kv {
namespace {

// Only a completed entry's output is offered: a row that waits, runs again or failed has none to show.
bool hasOutput(const FileItem& file) { return file.currentOutput().has_value(); }

} // namespace

CompressActionsView::CompressActionsView(const FileItem& file, Action onPreview, Action onRevealInFinder,
                                         QWidget* parent)
    : RowActionButtons(file,
                       {
                           {QStringLiteral("previewButton"), QStringLiteral("eye"), QT_TRID_NOOP("action_preview"),
                            hasOutput, false, std::move(onPreview)},
                           {QStringLiteral("revealButton"), QStringLiteral("folder"),
                            QT_TRID_NOOP("action_reveal_in_finder"), hasOutput, false, std::move(onRevealInFinder)},
                       },
                       parent) {
    setObjectName(QStringLiteral("compressActions"));
}

} // namespace kv
