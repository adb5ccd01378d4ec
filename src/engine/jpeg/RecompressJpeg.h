// SPDX-License-Identifier: MIT
#pragma once

namespace kv {

// Decodes one JPEG file completely into memory, turns it upright, and encodes it again at `quality` (clamped
// to 0-100) with the library's maximum-compression profile. Only the image travels: no marker of the input
// (EXIF, ICC profile, comments) is written. Because the input is read fully before the output is opened, the
// two paths may be the same (the output is then truncated first: callers that must keep the input write
// elsewhere). Returns 1 when the whole image was written, 0 otherwise; never throws.
int recompressJPEG(const char* inputPath, const char* outputPath, int quality);

} // namespace kv
