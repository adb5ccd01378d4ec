// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace kv::images {

// Whether a GIF's first image is all in the file: every image block the first image a viewer shows is drawn from
// (see gif::readSequence), each block's codes covering its pixels or marking their own end. A file whose codes run out
// first (its end, or the zeros a download cut short leaves) is not whole. What comes after the first image (more
// frames, a missing trailer, trailing bytes) does not count. Codes no encoder writes make the file damaged, not cut,
// and count as whole here: decoding refuses them.
bool gifFirstImageIsWhole(const QByteArray &fileBytes);

} // namespace kv::images
