// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>

#include <jpeglib.h>

namespace kv::jpeg {

// A progressive (or Huffman-optimised) JPEG is written in several passes over the whole picture's quantised DCT
// coefficients, which the library keeps as 16-bit values: two bytes for every sample of every plane, far more
// than the file or even the decoded picture. Most of those values are zero or small, so this keeps them compactly
// instead, a row of blocks at a time: a block whose frequencies are all zero as its DC value only, one whose
// values fit in a byte as bytes, any other as it is. Only the rows a pass is working on are held expanded, and
// the encoded file is the same, byte for byte.
// Installs the store on a compressor after jpeg_create_compress and before jpeg_start_compress; the store is
// released with the compressor's image (jpeg_finish_compress, jpeg_abort) or by jpeg_destroy_compress. Uses the
// compressor's client_data.
void keepCoefficientsCompact(jpeg_compress_struct& info);

} // namespace kv::jpeg
