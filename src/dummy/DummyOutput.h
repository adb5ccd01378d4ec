// SPDX-License-Identifier: MIT
#pragma once

#include "dummy/DummyFileService.h"

namespace kv {

class StreamingFile;

// Gives the finished `file` the first free name of `target`, from its number on. Throws PlatformError
// (EEXIST) when no free name is found, EINVAL when a name is not a plain file name.
DummyFileResult placeOutput(StreamingFile& file, const DummyOutputTarget& target);

} // namespace kv
