// SPDX-License-Identifier: MIT
#include "dummy/RecentInstants.h"

#include "Mimicore/RandomSource.h"

#include <QDateTime>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using kv::RecentInstants;

// The text an appending form adds to a cell that already holds some: what was there stays before it.
QString appended(void (*append)(qint64, mimicore::TextBuffer&), qint64 msecs) {
    mimicore::TextBuffer cell;
    cell.append("a,");
    append(msecs, cell);
    EXPECT_EQ(cell.view().substr(0, 2), "a,");
    return QString::fromLatin1(cell.view().substr(2));
}

// The date columns' texts say what Qt's date formatting says of the same instant, in local time and in UTC:
// across year ends, a leap day, the usual daylight-saving changes and the drawn instants of the last year.
TEST(RecentInstantsTest, TextsAgreeWithQtsFormatting) {
    QList<qint64> instants;
    for (const char* iso : {"2024-02-29T23:59:59.999Z", "2025-12-31T23:59:59.500Z", "2026-01-01T00:00:00Z",
                            "2026-03-29T00:59:59Z", "2026-03-29T01:00:00Z", "2026-03-08T10:00:00Z",
                            "2026-10-25T00:30:00Z", "2026-11-01T06:30:00Z", "2027-07-04T12:00:00.001Z"})
        instants << QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch();
    RecentInstants recent;
    mimicore::RandomSource random(11);
    for (int i = 0; i < 2000; ++i)
        instants << recent.draw(random);
    for (const qint64 msecs : instants) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs);
        SCOPED_TRACE(local.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(appended(&RecentInstants::localDate, msecs), local.toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_EQ(appended(&RecentInstants::localTime, msecs), local.toString(QStringLiteral("HH:mm:ss")));
        EXPECT_EQ(appended(&RecentInstants::localDateTime, msecs),
                  local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        EXPECT_EQ(appended(&RecentInstants::isoUtc, msecs),
                  local.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));
        EXPECT_EQ(appended(&RecentInstants::epochSeconds, msecs), QString::number(local.toSecsSinceEpoch()));
    }
}

// Every drawn instant lies between a year ago and now, and a year's draws spread over the whole of it.
TEST(RecentInstantsTest, DrawsCoverTheLastYearUpToNow) {
    RecentInstants recent;
    mimicore::RandomSource random(5);
    const qint64 before = QDateTime::currentDateTime().addYears(-1).toMSecsSinceEpoch();
    qint64 lowest = std::numeric_limits<qint64>::max(), highest = 0;
    for (int i = 0; i < 20000; ++i) {
        const qint64 drawn = recent.draw(random);
        lowest = std::min(lowest, drawn);
        highest = std::max(highest, drawn);
    }
    const qint64 after = QDateTime::currentDateTime().toMSecsSinceEpoch();
    EXPECT_GE(lowest, before - 1000);
    EXPECT_LE(highest, after);
    const qint64 day = 24 * 3600 * 1000;
    EXPECT_LT(lowest, before + 2 * day);
    EXPECT_GT(highest, after - 2 * day);
}

} // namespace
