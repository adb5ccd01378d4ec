// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/FileListScreen.h"

namespace kv {

// Columns the image tools' tables share.

// The file's name after the photo symbol, on one line; hovering it shows the whole name and, on a
// finished row, tells in `dragHintKey`'s words that its output can be dragged out (no hint when nullptr).
FileListScreen::Column imageNameColumn(const char* dragHintKey);
// The input's size over the size of what its job wrote, as wide as the widest sizes.
FileListScreen::Column inputAndOutputSizeColumn();
// The entry's processing state as a badge, the column as wide as the widest badge.
FileListScreen::Column statusColumn();
// The row's buttons, the column as wide as this many of them.
FileListScreen::Column actionsColumn(int buttons);

} // namespace kv
