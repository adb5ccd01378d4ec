// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

namespace kv {
class BatchRenameService;
}

namespace kv::bench {

// Each command takes the arguments after its name and returns the process exit code:
// 0 when every input succeeded, 1 when any failed, 2 on a usage error.
int runCompress(const QStringList& arguments);
int runConvert(const QStringList& arguments);
int runResize(const QStringList& arguments);
int runRename(const QStringList& arguments, const BatchRenameService& service);
int runDummy(const QStringList& arguments);

} // namespace kv::bench
