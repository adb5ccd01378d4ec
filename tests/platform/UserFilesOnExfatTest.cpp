// SPDX-License-Identifier: MIT
// A memory card or USB stick formatted FAT or exFAT keeps no inode numbers: its driver numbers a file as it meets
// it, and again once the file has left memory, and keeps no change time. There the fingerprint of an original is
// judged by its bytes alone, so a file that was only forgotten meanwhile is still the one that was read, and a save
// that put the times back still shows.
#include "platform/UserFiles.h"
#include "support/ExfatMount.h"
#include "support/TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace userfiles = kv::userfiles;

namespace {

TEST(UserFilesOnExfat, TheBytesDecideWhereFilesAreNumberedAnew) {
    kv::test::ExfatMount drive;
    if (!drive.isMounted())
        GTEST_SKIP() << drive.whyNot().toStdString();
    const auto renameOver = [](const QByteArray& bytes) {
        return [bytes](const QString& file) {
            kv::test::writeFile(file + ".new", bytes);
            ASSERT_EQ(std::rename((file + ".new").toUtf8().constData(), file.toUtf8().constData()), 0);
        };
    };
    const struct {
        const char* name;
        std::function<void(const QString& file)> meanwhile;
        bool unchanged;
    } cases[] = {
        {"left alone", [](const QString&) {}, true},
        {"its permissions changed", [](const QString& file) { ::chmod(file.toUtf8().constData(), 0600); }, true},
        {"rewritten in place, size and times put back",
         [](const QString& file) { kv::test::rewriteKeepingTimes(file, "ORIGINAL"); }, false},
        {"another picture renamed over it", renameOver("another"), false},
        // Nothing a replace could lose: the name holds the very bytes that were read.
        {"the same bytes renamed over it", renameOver("original"), true},
        {"deleted", [](const QString& file) { ASSERT_TRUE(QFile::remove(file)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = drive.path() + QStringLiteral("/photo.jpg");
        QFile::remove(file);
        kv::test::writeFile(file, "original");
        const QByteArray noted = userfiles::fingerprint(file);
        ASSERT_FALSE(noted.isEmpty());
        c.meanwhile(file);
        // Taken out and put back: every file on the drive gets another number.
        ASSERT_TRUE(drive.remount()) << drive.whyNot().toStdString();
        EXPECT_EQ(userfiles::unchangedSince(file, noted), c.unchanged);
    }
}

} // namespace
