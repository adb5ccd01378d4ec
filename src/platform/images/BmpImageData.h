// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace kv::images {

// Whether a BMP holds all the pixels its header promises. Qt's reader fills what a cut file lacks (rows of an
// uncompressed bitmap, the rest of a run-length stream) with black and reports success. An uncompressed bitmap
// is measured by its rows; a run-length one (4 or 8 bits) is walked code by code as the decoder walks it
// (walkRunLengthCodes). Headers this check does not understand are left to the reader, and count as whole.
bool bmpPixelsAreWhole(const QByteArray &fileBytes);

} // namespace kv::images
