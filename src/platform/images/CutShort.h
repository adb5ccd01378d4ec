// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace kv::images {

// Whether an image file of the given content type ends before the image it declares: what a download or a copy
// cut short leaves. Told from the file's structure alone (chunk, segment, box, block and strip lengths, the
// codes of GIF and run-length BMP images), no pixels decoded; a structure it cannot read is not called cut.
bool endsEarly(const QByteArray &fileBytes, const QString &typeIdentifier);

// The same for the file at `path`, for routes that hand the file to other readers; false when it cannot be read.
bool fileEndsEarly(const QString &path);

// Whether a cut file of this type is refused when it is opened rather than when decoding fails: Qt's ICO reader
// fills the pixels a cut file lacks in silently, and a cut GIF or BMP is told from its structure as cheaply.
bool readerFillsInMissingData(const QString &typeIdentifier);

} // namespace kv::images
