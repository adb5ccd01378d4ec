// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace kv::images {

// The pages of a TIFF file, classic or BigTIFF, by walking its chain of image directories (bounded, loops cut
// short); 1 for anything else. Qt's reader counts only the first page of some files, and one page too few would let
// a multi-page file be replaced by its first page. A directory the file was cut before still counts.
int tiffPageCount(const QByteArray &bytes);

// Whether the first page of a classic TIFF file ends past the end of the file: its directory, values its
// directory keeps elsewhere, or one of the strips or tiles it lists. False for anything it cannot tell (BigTIFF, a
// directory without strips).
bool tiffFirstPageEndsEarly(const QByteArray &bytes);

} // namespace kv::images
