// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/FileListScreen.h"

namespace kv {

// Columns the image tools' tables share.

// The file's name after the photo symbol, on one line; hovering it shows the whole name and, on a
// finished row, tells in `dragHintKey`'s words that its output can be dragged out (no hint when nullptr).
FileListScreen::Column imageNameColumn(const char* dragHintKey);
// The entry's processing state as a badge; in a narrow window the column gives way down to its widest badge.
FileListScreen::Column statusColumn(int idealWidth);
// The narrowest a status column gets: its widest badge whole.
int statusColumnMinimumWidth();
// The narrowest a column of row buttons gets, for one or two buttons.
inline constexpr int kOneButtonColumnWidth = 40;
inline constexpr int kTwoButtonColumnWidth = 64;

} // namespace kv
