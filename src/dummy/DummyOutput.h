// SPDX-License-Identifier: MIT
#pragma once

#include "dummy/DummyFileService.h"

namespace kv {

class PlatformError;
class StreamingFile;

// Gives the finished `file` the first free name of `target`, from its number on. Throws PlatformError
// (EEXIST) when no free name is found, EINVAL when a name is not a plain file name.
DummyFileResult placeOutput(StreamingFile& file, const DummyOutputTarget& target);

// The file a target is meant to become: its folder and the name for its number.
QString intendedPath(const DummyOutputTarget& target);

// A writer's failure to write the file of `target`: the writer's own case, with the user's file (never the
// hidden temporary it was being written under) and the system's reason.
DummyFileError writeFailure(DummyFileError::Case writerCase, const DummyOutputTarget& target,
                            const PlatformError& error);

} // namespace kv
