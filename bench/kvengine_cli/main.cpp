// SPDX-License-Identifier: MIT
#include "Kvengine.h"

#include "rename/BatchRenameService.h"

// Passes the command-line arguments and a const BatchRenameService to kv::bench::runKvengine, and
// returns its result as the exit status.
int main(int argc, char* argv[]) {
    const kv::BatchRenameService renames;
    return kv::bench::runKvengine(argc, argv, renames);
}
