// SPDX-License-Identifier: MIT
#pragma once

namespace kv {
class BatchRenameService;
}

namespace kv::bench {

// The whole kvengine command: `argv` as main() gets it, "kvengine COMMAND ARGUMENTS...". Renames go through
// `renames`. Returns the process exit code (see Commands.h).
int runKvengine(int argc, char* argv[], const BatchRenameService& renames);

} // namespace kv::bench
