// SPDX-License-Identifier: MIT
#pragma once

// exiv2, the metadata library, as every reader of user files opens it. Include only where exiv2 is used.

#include <QByteArray>
#include <QString>

// exiv2 0.27 hands out std::auto_ptr, deprecated since C++11 yet still provided by the standard library.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace kv::images {

// Sets exiv2 up once per process: muted, its XMP parser ready before readers run on several threads, HEIF on.
void initialiseExiv2();

// exiv2's image over a file's bytes in memory (which must outlive it) or over the file at a path, set up first.
// Null when exiv2 knows no such image; throws what exiv2 throws.
Exiv2::Image::AutoPtr openExiv2(const QByteArray& bytes);
Exiv2::Image::AutoPtr openExiv2(const QString& path);

// How many bytes exiv2 was opened on by this thread so far (a file opened by path counts its size), for tests
// that check it is handed only what it needs.
qint64 exiv2InputBytesOnThisThread();

} // namespace kv::images
