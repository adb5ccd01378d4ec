// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kv::log {

// Diagnostic lines on standard output, in the two forms the application prints:
//   "🔵 [DEBUG] addFiles - message"   (step / success / failure / skipped markers)
//   "🔵 [CompressPreviewSheet] message"
enum class Marker { Step, Success, Failure, Skipped };

void debug(Marker marker, const char* function, const QString& message);
void typed(Marker marker, const char* typeName, const QString& message);
// A plain line, such as "pngquant error: ..." .
void line(const QString& text);

} // namespace kv::log
