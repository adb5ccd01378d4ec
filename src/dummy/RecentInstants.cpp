// SPDX-License-Identifier: MIT
#include "dummy/RecentInstants.h"

#include "Mimicore/RandomSource.h"

#include <QDateTime>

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

QString latin1(const char* begin, const char* end) { return QString::fromLatin1(begin, end - begin); }

} // namespace

void RecentInstants::refresh() {
    const steady_clock::time_point now = steady_clock::now();
    if (m_taken && now - m_takenAt < seconds(1))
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

QString RecentInstants::localDate(qint64 msecs) {
    const std::tm parts = localParts(msecs);
    char text[16];
    return latin1(text, writeDate(text, parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday));
}

QString RecentInstants::localTime(qint64 msecs) {
    const std::tm parts = localParts(msecs);
    char text[16];
    return latin1(text, writeTime(text, parts.tm_hour, parts.tm_min, parts.tm_sec));
}

QString RecentInstants::localDateTime(qint64 msecs) {
    const std::tm parts = localParts(msecs);
    char text[32];
    char* at = writeDate(text, parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    *at++ = ' ';
    return latin1(text, writeTime(at, parts.tm_hour, parts.tm_min, parts.tm_sec));
}

QString RecentInstants::isoUtc(qint64 msecs) {
    const sys_seconds instant{seconds(floorSeconds(msecs))};
    const sys_days day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{instant - day};
    char text[32];
    char* at = writeDate(text, int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
    *at++ = 'T';
    at = writeTime(at, int(time.hours().count()), int(time.minutes().count()), int(time.seconds().count()));
    *at++ = 'Z';
    return latin1(text, at);
}

QString RecentInstants::epochSeconds(qint64 msecs) { return QString::number(floorSeconds(msecs)); }

} // namespace kv
