// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace kv::images {

// The first page of a TIFF file when it is CMYK of 16-bit samples, which Qt's reader refuses: libtiff turns
// CMYK into RGB at 8 bits only. The samples are brought to 8 bits and turned into RGB exactly as an 8-bit CMYK
// page is (libtiff's conversion, which Qt's reader uses), so one picture stored at either depth reads the same.
// Pixels interleaved or in planes, in strips or in tiles; an alpha sample after the inks is kept. Nothing when the
// page is not such a page or its data cannot be read.
std::optional<QImage> decodeDeepCmykTiff(const QByteArray &fileBytes);

// What decodeDeepCmykTiff holds besides the picture it makes: a band of rows (a strip, or a row of tiles) with
// every sample the page stores, extra samples included, and a tile. Nothing when the page is not such a page.
std::optional<qint64> deepCmykTiffBufferBytes(const QByteArray &fileBytes);

} // namespace kv::images
