// SPDX-License-Identifier: MIT
#include "dummy/RecentInstants.h"

#include "Mimicore/RandomSource.h"

#include <QDateTime>

#include <charconv>
#include <chrono>
#include <ctime>

namespace kv {
namespace {

using namespace std::chrono;

qint64 floorSeconds(qint64 msecs) { return msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000); }

// The broken-down local time of an instant, by the C library as Qt's local time is.
std::tm localParts(qint64 msecs) {
    const std::time_t seconds = std::time_t(floorSeconds(msecs));
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

// Writes value as `width` digits at `at` and returns the position after them.
char* digits(char* at, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10)
        at[i] = char('0' + value % 10);
    return at + width;
}

char* writeDate(char* at, int year, int month, int day) {
    at = digits(at, year, 4);
    *at++ = '-';
    at = digits(at, month, 2);
    *at++ = '-';
    return digits(at, day, 2);
}

char* writeTime(char* at, int hour, int minute, int second) {
    at = digits(at, hour, 2);
    *at++ = ':';
    at = digits(at, minute, 2);
    *at++ = ':';
    return digits(at, second, 2);
}

// A monotonic reading in nanoseconds that is only as fine as the kernel's tick: asking whether a second has
// passed for every cell costs next to nothing this way, where a precise reading is a slow call on some machines.
std::int64_t coarseMonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

void RecentInstants::refresh() {
    const std::int64_t now = coarseMonotonicNanoseconds();
    if (m_taken && now - m_takenAt < 1'000'000'000)
        return;
    const QDateTime current = QDateTime::currentDateTime();
    const QDateTime yearAgo = current.addYears(-1);
    m_now = current.toMSecsSinceEpoch();
    m_start = yearAgo.isValid() ? yearAgo.toMSecsSinceEpoch() : m_now;
    m_takenAt = now;
    m_taken = true;
}

qint64 RecentInstants::draw(mimicore::RandomSource& random) {
    refresh();
    // A draw from the closed range [start, now]: 2^53 + 1 equally likely steps.
    constexpr std::uint64_t steps = std::uint64_t(1) << 53;
    const std::uint64_t d = random.below(steps + 1);
    if (d == steps)
        return m_now;
    const double span = double(m_now - m_start);
    return m_start + qint64(span * (double(d) / double(steps)));
}

// Each text is written straight into the room its longest form takes.
constexpr std::size_t textRoom = 32;

void RecentInstants::localDate(qint64 msecs, mimicore::TextBuffer& out) {
    const std::tm parts = localParts(msecs);
    char* const at = out.room(textRoom);
    out.grow(std::size_t(writeDate(at, parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday) - at));
}

void RecentInstants::localTime(qint64 msecs, mimicore::TextBuffer& out) {
    const std::tm parts = localParts(msecs);
    char* const at = out.room(textRoom);
    out.grow(std::size_t(writeTime(at, parts.tm_hour, parts.tm_min, parts.tm_sec) - at));
}

void RecentInstants::localDateTime(qint64 msecs, mimicore::TextBuffer& out) {
    const std::tm parts = localParts(msecs);
    char* const begin = out.room(textRoom);
    char* at = writeDate(begin, parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    *at++ = ' ';
    out.grow(std::size_t(writeTime(at, parts.tm_hour, parts.tm_min, parts.tm_sec) - begin));
}

void RecentInstants::isoUtc(qint64 msecs, mimicore::TextBuffer& out) {
    const sys_seconds instant{seconds(floorSeconds(msecs))};
    const sys_days day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{instant - day};
    char* const begin = out.room(textRoom);
    char* at = writeDate(begin, int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
    *at++ = 'T';
    at = writeTime(at, int(time.hours().count()), int(time.minutes().count()), int(time.seconds().count()));
    *at++ = 'Z';
    out.grow(std::size_t(at - begin));
}

void RecentInstants::epochSeconds(qint64 msecs, mimicore::TextBuffer& out) {
    const qint64 seconds = floorSeconds(msecs);
    char* const at = out.room(textRoom);
    out.grow(std::size_t(std::to_chars(at, at + textRoom, seconds).ptr - at));
}

} // namespace kv
