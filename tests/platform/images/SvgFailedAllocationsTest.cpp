// SPDX-License-Identifier: MIT
// svgrender notes every allocation that fails under its memory limit, whichever way its libraries asked for the
// memory: a drawing librsvg then calls a success, or a fault the process then ends in, is told as out of memory.
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(SvgFailedAllocations, EveryWayOfAskingForMemoryIsWatched) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "a sanitized build's allocator is the sanitizer's own, and not watched";
#endif
    const struct Size {
        qint64 bytes;
        bool failed;
    } sizes[] = {{qint64(1) << 20, false}, {qint64(512) << 20, true}}; // under and over the limit
    for (const char* way : {"allocator", "thread", "mapping", "protection"}) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(testing::Message() << way << ", " << size.bytes << " bytes");
            const ChildProcess::Result result = ChildProcess::run(
                QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("ulimit -d 65536 && exec \"$0\" \"$@\""),
                 QStringLiteral(KV_FAILED_ALLOCATIONS_CHILD), QString::fromLatin1(way), QString::number(size.bytes)});
            ASSERT_EQ(result.outcome, ChildProcess::Outcome::Exited) << result.standardError.toStdString();
            ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
            EXPECT_EQ(result.standardOutput.trimmed().toStdString(), size.failed ? "failed" : "not failed");
        }
    }
}

} // namespace
} // namespace kv
