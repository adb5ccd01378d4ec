// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

namespace kv::test {

// The running children of `parent` whose program is called `name` (as the system shows it, at most 15 bytes).
QList<pid_t> childrenNamed(pid_t parent, const QByteArray& name);

} // namespace kv::test
