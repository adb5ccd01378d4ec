// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>

namespace kv {

// A file size for people: decimal units (1000), "Zero KB" for 0, bytes below 1 KB as "N bytes",
// KB without decimals, MB with one decimal, GB with two.
QString formatByteCount(std::int64_t bytes);

} // namespace kv
