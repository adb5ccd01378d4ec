// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kv {

// A file size for people: decimal units (1000), "Zero KB" for 0, bytes below 1 KB as "N bytes",
// KB without decimals, MB with one decimal, GB with two.
QString formatByteCount(std::int64_t bytes);
// The longest text each unit gives ("999 bytes", "999 KB", "999.9 MB", ...) and the text for 0: what a column
// that shows any file's size must fit.
QStringList widestByteCounts();

} // namespace kv
