// SPDX-License-Identifier: MIT
#pragma once

#include <QTest>

namespace kv::test {

// How long a test waits for what must come before it calls it lost: far beyond what a busy machine or a single
// core takes, so that only a hang reaches it, and still within the 300 s ctest gives each test.
inline constexpr int patienceMs = 120000;

// Runs the event loop until `condition` holds; false only when it did not within the patience.
template <typename Condition> bool eventually(Condition condition) {
    return QTest::qWaitFor(condition, patienceMs);
}

} // namespace kv::test
