// SPDX-License-Identifier: MIT
// What a list's store does with a file behind a symbolic link that holds no list: nothing at all.
#include "platform/ListJournal.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using kv::JournalRecord;

namespace {

ino_t inodeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_ino;
}

// The list's place in its own folder, and a folder of the person's elsewhere.
struct Places {
    Places() {
        EXPECT_TRUE(QDir().mkpath(QFileInfo(list).absolutePath()));
        EXPECT_TRUE(QDir().mkpath(elsewhere({})));
    }
    QString elsewhere(const QString& name) const { return dir.filePath(QStringLiteral("elsewhere/") + name); }
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("lists/compress_files_list.journal"));
};

// Behind a link may be anybody's file (a person's notes, a system file). One that holds no list is not written
// over, added to, removed or moved, whatever the store is asked; setting the list aside moves the link, which
// still leads to that file, and the store then starts a list of its own in the link's place.
TEST(FileJournalLinks, AFileBehindALinkThatHoldsNoListIsNeverChanged) {
    const struct {
        const char* what;
        QByteArray bytes;
        mode_t mode;
        bool chain;
    } cases[] = {
        {"a person's notes", "buy milk\n", 0644, false},
        {"a person's read-only notes", "buy milk\n", 0444, false},
        {"an empty file", "", 0644, false},
        {"a damaged list", kv::journalformat::header() + "no record\n", 0644, false},
        {"a person's notes at the end of a chain of links", "buy milk\n", 0644, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Places places;
        const QString& place = places.list;
        const QString target = places.elsewhere(QStringLiteral("todo.txt"));
        const QString step = places.elsewhere(QStringLiteral("step"));
        kv::test::writeFile(target, c.bytes);
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.mode), 0);
        ASSERT_TRUE(QFile::link(c.chain ? step : target, place));
        if (c.chain) {
            ASSERT_TRUE(QFile::link(target, step));
        }
        const ino_t inode = inodeOf(target);
        const QStringList notes = kv::test::folderEntries(places.elsewhere({}));
        const auto unchanged = [&] {
            EXPECT_EQ(kv::test::readFile(target), c.bytes);
            EXPECT_EQ(inodeOf(target), inode);
            EXPECT_EQ(kv::test::folderEntries(places.elsewhere({})), notes);
        };

        const auto journal = kv::openFileJournal(place);
        const auto contents = journal->read();
        ASSERT_TRUE(contents);
        EXPECT_EQ(journal->linkedFile(), QFileInfo(target).canonicalFilePath());
        EXPECT_FALSE(journal->append({{'A', "{}"}}));
        EXPECT_FALSE(journal->rewrite({{'L', "[]"}}));
        EXPECT_FALSE(journal->lastError().isEmpty());
        journal->remove();
        unchanged();
        EXPECT_TRUE(QFileInfo(place).isSymLink());

        const std::optional<QString> aside = journal->setAside();
        ASSERT_TRUE(aside) << journal->lastError().toStdString();
        EXPECT_TRUE(aside->startsWith(place + QStringLiteral(".damaged-"))) << aside->toStdString();
        EXPECT_TRUE(QFileInfo(*aside).isSymLink());
        EXPECT_EQ(QFileInfo(*aside).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
        ASSERT_TRUE(journal->rewrite({{'L', "[]"}})) << journal->lastError().toStdString();
        EXPECT_FALSE(QFileInfo(place).isSymLink());
        EXPECT_EQ(kv::openFileJournal(place)->read()->records.size(), 1);
        unchanged();
        if (c.chain) {
            EXPECT_TRUE(QFileInfo(step).isSymLink());
        }
    }
}

// A link that led to a list when it was read may lead elsewhere by the time the list is saved or removed (the
// person pointed it at another file): the file it leads to then is left as it is.
TEST(FileJournalLinks, ALinkTurnedToAnotherFileAfterReadingLeavesThatFile) {
    const Places places;
    const QString& place = places.list;
    const QString list = places.elsewhere(QStringLiteral("compress.journal"));
    const QString notes = places.elsewhere(QStringLiteral("notes.txt"));
    ASSERT_TRUE(kv::openFileJournal(list)->rewrite({{'L', "[]"}}));
    kv::test::writeFile(notes, "buy milk\n");
    ASSERT_TRUE(QFile::link(list, place));

    const auto journal = kv::openFileJournal(place);
    ASSERT_TRUE(journal->read());
    ASSERT_TRUE(QFile::remove(place));
    ASSERT_TRUE(QFile::link(notes, place));
    const ino_t inode = inodeOf(notes);

    EXPECT_FALSE(journal->append({{'A', "{}"}}));
    EXPECT_FALSE(journal->rewrite({{'L', "[]"}}));
    journal->remove();
    EXPECT_EQ(kv::test::readFile(notes), "buy milk\n");
    EXPECT_EQ(inodeOf(notes), inode);
    EXPECT_EQ(kv::test::folderEntries(places.elsewhere({})),
              (QStringList{QStringLiteral("compress.journal"), QStringLiteral("notes.txt")}));

    // Led back to a list, it is written and removed through the link again.
    ASSERT_TRUE(QFile::remove(place));
    ASSERT_TRUE(QFile::link(list, place));
    EXPECT_TRUE(journal->rewrite({{'L', "[1]"}}));
    EXPECT_EQ(kv::openFileJournal(list)->read()->records.value(0).payload, "[1]");
    journal->remove();
    EXPECT_FALSE(QFileInfo::exists(list));
    EXPECT_TRUE(QFileInfo(place).isSymLink());
}

} // namespace
