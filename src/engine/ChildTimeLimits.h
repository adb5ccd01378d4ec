// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <chrono>

namespace kv {

// The processor time a program that works on the PNG at `pngPath` (pngquant, vtracer) may take: `base` for a
// picture of up to 16 megapixels, and a second more for every megapixel beyond, so that a valid large picture
// is never cut short. `base` alone when the file's header cannot be read.
std::chrono::milliseconds timeLimitForPicture(std::chrono::milliseconds base, const QString &pngPath);

} // namespace kv
