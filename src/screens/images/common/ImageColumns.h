// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/FileListScreen.h"

namespace kv {

// Columns the image tools' tables share.

// The file's name after the photo symbol; hovering a finished row tells, in `dragHintKey`'s words, that its
// output can be dragged out.
FileListScreen::Column imageNameColumn(const char* dragHintKey);
// The entry's processing state as a badge.
FileListScreen::Column statusColumn(int idealWidth);

} // namespace kv
