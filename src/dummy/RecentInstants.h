// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include "Mimicore/TextBuffer.h"

#include <cstdint>

namespace mimicore {
class RandomSource;
}

namespace kv {

// Random instants of the last year up to now, and their texts: what the date columns of a document hold. A
// document may hold millions of them, so the clock is read at most once a second and the texts are written
// digit by digit instead of through a date object and a format pattern.
class RecentInstants {
public:
    // A random instant of [a year ago, now] (a year ago in local time), in milliseconds since the epoch.
    qint64 draw(mimicore::RandomSource& random);

    // The instant as "yyyy-MM-dd", "HH:mm:ss" and "yyyy-MM-dd HH:mm:ss" in local time, as
    // "yyyy-MM-ddTHH:mm:ssZ" in UTC, and as whole seconds since the epoch, appended to out.
    static void localDate(qint64 msecs, mimicore::TextBuffer& out);
    static void localTime(qint64 msecs, mimicore::TextBuffer& out);
    static void localDateTime(qint64 msecs, mimicore::TextBuffer& out);
    static void isoUtc(qint64 msecs, mimicore::TextBuffer& out);
    static void epochSeconds(qint64 msecs, mimicore::TextBuffer& out);

private:
    void refresh();

    std::int64_t m_takenAt = 0; // nanoseconds of a coarse monotonic clock
    bool m_taken = false;
    qint64 m_now = 0;
    qint64 m_start = 0;
};

} // namespace kv
