// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace kv::images {

// Whether a GIF's first image is all in the file. Qt's reader fills the pixels a cut file lacks with the
// background and reports success, so the blocks are walked and the image's compressed codes followed (their
// lengths only, nothing is drawn) until they cover every pixel of the image or mark their own end. A file whose
// codes run out first (its end, or the zeros a download cut short leaves) is not whole. What comes after the
// first image (more frames, a missing trailer, trailing bytes) does not count: only that image is read.
// Structures this walk does not understand are left to the reader to judge, and count as whole.
bool gifFirstImageIsWhole(const QByteArray &fileBytes);

} // namespace kv::images
