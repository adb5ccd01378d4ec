// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kv {

// Whether the file at `copy` reads, through the application's own image reader, as the very picture the file at
// `original` gives: the same format, pixel size, frame count, orientation and colour statements, and the same
// decoded pixels. A copy that stands for an original, or replaces it, is used only when this holds.
// Holds one decoded picture at a time (the caller holds the decode budget for one), and decodes the copy only
// once its header agrees. False when either cannot be read or decoded.
bool readsAsSamePicture(const QString& original, const QString& copy);

} // namespace kv
