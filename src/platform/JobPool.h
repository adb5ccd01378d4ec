// SPDX-License-Identifier: MIT
#pragma once

class QThreadPool;

namespace kv {

// The one pool every workflow's jobs run on, sized to the machine's cores: however many files arrive, at
// most that many decodes or child processes run at once.
QThreadPool& jobPool();

} // namespace kv
