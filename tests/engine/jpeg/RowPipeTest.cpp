// SPDX-License-Identifier: MIT
#include "engine/jpeg/RowPipe.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

// Producer and consumer on two threads: every row arrives once, in order, through only a few bands.
TEST(RowPipe, HandsEveryRowOverInOrder) {
    kv::jpeg::RowPipe pipe(3, 4, 2);
    constexpr int totalRows = 37; // the last band is short
    std::thread producer([&] {
        for (int next = 0; next < totalRows;) {
            unsigned char* band = pipe.emptyBand();
            ASSERT_NE(band, nullptr);
            const int rows = std::min(pipe.bandRows(), totalRows - next);
            for (int r = 0; r < rows; ++r, ++next)
                for (int b = 0; b < 3; ++b)
                    band[r * 3 + b] = static_cast<unsigned char>(next);
            pipe.filled(rows);
        }
        pipe.close(true);
    });
    int seen = 0;
    int rows = 0;
    while (const unsigned char* band = pipe.nextBand(rows)) {
        for (int r = 0; r < rows; ++r, ++seen)
            EXPECT_EQ(band[r * 3 + 2], seen);
        pipe.consumed();
    }
    producer.join();
    EXPECT_EQ(seen, totalRows);
    EXPECT_TRUE(pipe.complete());
}

// Either side giving up releases the other instead of leaving it waiting for ever.
TEST(RowPipe, EitherSideGivingUpReleasesTheOther) {
    kv::jpeg::RowPipe stopped(1, 1, 1);
    std::thread producer([&] {
        ASSERT_NE(stopped.emptyBand(), nullptr);
        stopped.filled(1);
        EXPECT_EQ(stopped.emptyBand(), nullptr); // waits on the only band until the consumer stops
    });
    int rows = 0;
    ASSERT_NE(stopped.nextBand(rows), nullptr);
    stopped.stop();
    producer.join();

    kv::jpeg::RowPipe failed(1, 1, 2);
    std::thread failing([&] { failed.close(false); });
    EXPECT_EQ(failed.nextBand(rows), nullptr);
    failing.join();
    EXPECT_FALSE(failed.complete());
}

} // namespace
