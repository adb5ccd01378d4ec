// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kv::log {

// Diagnostic lines on standard output, in the two forms the application prints:
//   "🔵 [DEBUG] addFiles - message"   (step / success / failure / skipped markers)
//   "🔵 [CompressPreviewSheet] message"
// Every line goes out as printable() makes it: a file's name or bytes quoted in a message cannot break the line
// or drive the terminal.
enum class Marker { Step, Success, Failure, Skipped };

void debug(Marker marker, const char* function, const QString& message);
void typed(Marker marker, const char* typeName, const QString& message);
// A plain line, such as "pngquant error: ..." .
void line(const QString& text);

// The text with everything that is not printable text written out as an escape: control characters (C0, DEL,
// C1) as "\n", "\r", "\t" or "\xHH" ("\u0085" for C1), a byte that is not UTF-8 (a lone surrogate carrying it,
// see PathBytes.h) as "\xHH", any other lone surrogate, the bidirectional controls that reorder what follows
// them and the line and paragraph separators as "\uXXXX". Printable text, emoji and their variation
// selectors stay as they are.
QString printable(const QString& text);

} // namespace kv::log
