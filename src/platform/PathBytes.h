// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace kv {

// File names here are bytes. Most are UTF-8, but a name copied from an old archive or another system's disk may
// not be, and Qt's own conversion turns such bytes into U+FFFD for good. These two keep every name exact: each
// byte that is not part of valid UTF-8 is carried in the QString as the lone surrogate U+DC80..U+DCFF, which no
// real text contains, and pathBytes() gives the byte back. For UTF-8 names both equal Qt's own conversion.
QString pathFromBytes(const QByteArray& bytes);
QByteArray pathBytes(const QString& path);

// Whether a path holds a byte that is not UTF-8 (so Qt's file classes cannot open it).
bool carriesRawBytes(const QString& path);

} // namespace kv
