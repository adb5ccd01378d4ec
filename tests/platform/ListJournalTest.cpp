// SPDX-License-Identifier: MIT
#include "platform/ListJournal.h"
#include "support/PermissionsEnforced.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using kv::JournalRecord;
using kv::ListJournal;
namespace format = kv::journalformat;

namespace {

QList<QByteArray> payloadsOf(const ListJournal::Contents& contents) {
    QList<QByteArray> payloads;
    for (const JournalRecord& record : contents.records)
        payloads << QByteArray(1, record.kind) + record.payload;
    return payloads;
}

const QList<JournalRecord> threeRecords{{'L', "[{\"a\":1}]"}, {'A', "{\"b\":\"line\\nbreak\"}"}, {'C', "0 {\"c\":3}"}};

// Cut anywhere, the stored form reads as the records that were whole before the cut; a byte changed in a record
// ends the reading just before it.
TEST(JournalFormat, ATornOrDamagedRecordEndsTheReadingAndWholeOnesBeforeItRemain) {
    const QByteArray header = format::header();
    QList<qsizetype> recordEnds{header.size()};
    QByteArray stored = header;
    for (const JournalRecord& record : threeRecords) {
        stored += format::frame({record});
        recordEnds << stored.size();
    }
    for (qsizetype cut = header.size(); cut <= stored.size(); ++cut) {
        SCOPED_TRACE(cut);
        qint64 good = -1;
        const ListJournal::Contents contents = format::parse(stored.left(cut), &good);
        const qsizetype whole = std::count_if(recordEnds.cbegin() + 1, recordEnds.cend(),
                                              [cut](qsizetype end) { return end <= cut; });
        EXPECT_EQ(contents.records.size(), whole);
        EXPECT_EQ(contents.torn, !recordEnds.contains(cut));
        EXPECT_FALSE(contents.damaged) << "a cut is what a kill leaves, not damage";
        EXPECT_EQ(good, recordEnds[whole]);
    }
    const qsizetype thirdPayload = stored.indexOf('\n', recordEnds[2]) + 1;
    for (qsizetype at = recordEnds[2]; at < recordEnds[3]; ++at) {
        SCOPED_TRACE(at);
        QByteArray damaged = stored;
        damaged[at] = char(damaged[at] ^ 0x01);
        const ListJournal::Contents contents = format::parse(damaged);
        EXPECT_TRUE(contents.torn);
        EXPECT_EQ(payloadsOf(contents), payloadsOf(format::parse(stored.left(recordEnds[2]))));
        if (at >= thirdPayload) {
            EXPECT_TRUE(contents.damaged) << "a whole record that fails its checksum";
        }
    }
    // Bytes that are no record after whole ones are damage; a length beyond the end is a record cut short.
    const struct {
        const char* what;
        QByteArray tail;
        bool damaged;
    } tails[] = {
        {"junk", "this is not a record at all, and it goes on for a while\n", true},
        {"a record of no kind", " 3 00000000\nabc\n", true},
        {"a length with a sign", "A -3 00000000\nabc\n", true},
        {"a length beyond the end", "A 99999999999 00000000\nabc\n", false},
        {"a first line cut short", "A 12", false},
    };
    for (const auto& tail : tails) {
        SCOPED_TRACE(tail.what);
        const ListJournal::Contents contents = format::parse(stored + tail.tail);
        EXPECT_TRUE(contents.torn);
        EXPECT_EQ(contents.damaged, tail.damaged);
        EXPECT_EQ(contents.records.size(), 3);
    }
    EXPECT_TRUE(format::parse("not a list").damaged);
    EXPECT_FALSE(format::parse("").torn) << "nothing stored is nothing torn";
    EXPECT_FALSE(format::parse(stored).torn);
    EXPECT_EQ(payloadsOf(format::parse(stored)), (QList<QByteArray>{"L[{\"a\":1}]", "A{\"b\":\"line\\nbreak\"}", "C0 {\"c\":3}"}));
}

// Two processes that write the same list: an append never lands on a list another writer extended or replaced
// since this writer last saw it; the writer is told to write its whole list instead.
TEST(FileJournal, AnAppendNeverBuildsOnAListAnotherWriterChanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lists/compress_files_list.journal"));
    const auto first = kv::openFileJournal(path);
    const auto second = kv::openFileJournal(path);
    EXPECT_FALSE(first->read());
    EXPECT_FALSE(first->append({{'A', "x"}})) << "nothing stored yet: the whole list is due";
    ASSERT_TRUE(first->rewrite({threeRecords[0]}));
    ASSERT_TRUE(second->read());
    EXPECT_TRUE(second->append({threeRecords[1]}));
    EXPECT_FALSE(first->append({threeRecords[2]})) << "the second writer extended it";
    ASSERT_TRUE(first->rewrite({{'L', "[]"}}));
    EXPECT_FALSE(second->append({threeRecords[2]})) << "the first writer replaced it";
    EXPECT_EQ(payloadsOf(*kv::openFileJournal(path)->read()), QList<QByteArray>{"L[]"});
    EXPECT_GT(first->bytesWritten(), 0);

    // A torn tail is never appended to: what followed it could not be read.
    kv::test::writeFile(path, kv::test::readFile(path) + "A 5 0000");
    const auto reader = kv::openFileJournal(path);
    ASSERT_TRUE(reader->read()->torn);
    EXPECT_FALSE(reader->append({threeRecords[1]}));
    ASSERT_TRUE(reader->rewrite({{'L', "[]"}, threeRecords[1]}));
    EXPECT_TRUE(reader->append({threeRecords[2]}));
    const auto contents = kv::openFileJournal(path)->read();
    EXPECT_FALSE(contents->torn);
    EXPECT_EQ(contents->records.size(), 3);
    reader->remove();
    EXPECT_FALSE(kv::openFileJournal(path)->read());
}

// A long store is read a part at a time: however the bytes arrive, the same records come out, in order.
TEST(JournalFormat, ARecordReaderGivesTheSameRecordsWhateverPiecesTheBytesComeIn) {
    QList<JournalRecord> records{{'L', QByteArray(70000, 'x')}};
    for (int i = 0; i < 40; ++i)
        records.append({'C', QByteArray::number(i) + ' ' + QByteArray(i * 37, char('a' + i % 26))});
    const QByteArray stored = format::header() + format::frame(records) + "A 5 000";
    const ListJournal::Contents whole = format::parse(stored);
    for (const qsizetype piece : {1, 7, 4096, 100000}) {
        SCOPED_TRACE(piece);
        format::RecordReader reader(stored.size());
        QList<QByteArray> read;
        qsizetype fed = 0;
        JournalRecord record;
        for (;;) {
            const format::RecordReader::Step step = reader.next(record);
            if (step == format::RecordReader::Step::Record) {
                read << QByteArray(1, record.kind) + record.payload;
            } else if (step == format::RecordReader::Step::NeedMore) {
                ASSERT_LT(fed, stored.size());
                const qsizetype size = std::min(piece, stored.size() - fed);
                reader.feed(stored.constData() + fed, size);
                fed += size;
            } else {
                break;
            }
        }
        EXPECT_EQ(read, payloadsOf(whole));
        EXPECT_TRUE(reader.contents().torn);
        EXPECT_FALSE(reader.contents().damaged);
        EXPECT_EQ(reader.contents().wholeSize, stored.size() - 7);
    }
}

class FileJournalPlaces : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    static QList<QByteArray> stored(const QString& at) {
        const auto contents = kv::openFileJournal(at)->read();
        return contents ? payloadsOf(*contents) : QList<QByteArray>{};
    }
    QTemporaryDir dir;
};

// A list behind a symbolic link (a dotfile manager keeps the real file elsewhere) is read through the link and
// written through it: the link stays a link and the file it leads to holds the list. A link to nothing yet is
// where a new list goes.
TEST_F(FileJournalPlaces, AListBehindALinkIsReadAndSavedThroughTheLink) {
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("dotfiles"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("lists"))));
    const QString real = path(QStringLiteral("dotfiles/compress.journal"));
    const QString link = path(QStringLiteral("lists/compress_files_list.journal"));
    ASSERT_TRUE(kv::openFileJournal(real)->rewrite({threeRecords[0]}));
    ASSERT_EQ(::symlink("../dotfiles/compress.journal", QFile::encodeName(link).constData()), 0);

    const auto journal = kv::openFileJournal(link);
    const auto contents = journal->read();
    ASSERT_TRUE(contents);
    EXPECT_EQ(payloadsOf(*contents), QList<QByteArray>{"L[{\"a\":1}]"});
    EXPECT_TRUE(journal->append({threeRecords[1]}));
    EXPECT_EQ(stored(real).size(), 2);
    ASSERT_TRUE(journal->rewrite({{'L', "[]"}, threeRecords[2]}));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(stored(real), (QList<QByteArray>{"L[]", "C0 {\"c\":3}"}));
    EXPECT_TRUE(journal->append({threeRecords[1]})) << "appends follow the rewritten file";
    EXPECT_EQ(stored(link).size(), 3);
    EXPECT_EQ(QDir(path(QStringLiteral("lists"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("compress_files_list.journal")})
        << "no temporary or second list beside the link";

    const QString dangling = path(QStringLiteral("lists/resize_files_list.journal"));
    ASSERT_EQ(::symlink("../dotfiles/resize.journal", QFile::encodeName(dangling).constData()), 0);
    const auto fresh = kv::openFileJournal(dangling);
    EXPECT_FALSE(fresh->read());
    EXPECT_TRUE(fresh->unreadable().isEmpty()) << "a link to nothing yet stores nothing";
    ASSERT_TRUE(fresh->rewrite({{'L', "[]"}}));
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(stored(path(QStringLiteral("dotfiles/resize.journal"))), QList<QByteArray>{"L[]"});
}

// A stored list that is there but cannot be opened is never taken for an empty one, and nothing is written over
// it: not by a rewrite, an append or a removal. One that can only be read is read, and left as it is.
TEST_F(FileJournalPlaces, AListThatCannotBeOpenedOrChangedIsLeftAsItIs) {
    const kv::test::PermissionsEnforced enforced;
    const QString list = path(QStringLiteral("lists/compress_files_list.journal"));
    ASSERT_TRUE(kv::openFileJournal(list)->rewrite({threeRecords[0], threeRecords[1]}));
    const QByteArray before = kv::test::readFile(list);

    const auto refusesWrites = [&](ListJournal& journal) {
        EXPECT_FALSE(journal.append({threeRecords[2]}));
        EXPECT_FALSE(journal.rewrite({{'L', "[]"}}));
        EXPECT_FALSE(journal.lastError().isEmpty());
        EXPECT_FALSE(journal.setAside());
        journal.remove();
    };

    {
        SCOPED_TRACE("read-only");
        ASSERT_EQ(::chmod(QFile::encodeName(list).constData(), 0400), 0);
        const auto journal = kv::openFileJournal(list);
        const auto contents = journal->read();
        ASSERT_TRUE(contents);
        EXPECT_EQ(contents->records.size(), 2);
        EXPECT_FALSE(journal->readOnly().isEmpty());
        refusesWrites(*journal);
    }
    {
        SCOPED_TRACE("no permission to read");
        ASSERT_EQ(::chmod(QFile::encodeName(list).constData(), 0), 0);
        const auto journal = kv::openFileJournal(list);
        EXPECT_FALSE(journal->read());
        EXPECT_EQ(journal->unreadable(), QString::fromLocal8Bit(std::strerror(EACCES)));
        refusesWrites(*journal);
        ASSERT_EQ(::chmod(QFile::encodeName(list).constData(), 0600), 0);
    }
    {
        SCOPED_TRACE("no descriptors left");
        const auto journal = kv::openFileJournal(list);
        rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(lowestFree, 0);
        ::close(lowestFree);
        const rlimit lowered{rlim_t(lowestFree), limit.rlim_max}; // every number below it is in use
        QList<int> filling;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            filling << fd;
        const auto contents = journal->read();
        const QString unreadable = journal->unreadable();
        for (const int fd : filling)
            ::close(fd);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        EXPECT_FALSE(contents);
        EXPECT_EQ(unreadable, QString::fromLocal8Bit(std::strerror(EMFILE)));
        refusesWrites(*journal);
    }
    EXPECT_EQ(kv::test::readFile(list), before);
    EXPECT_EQ(stored(list).size(), 2) << "read again once it can be";

    const QString folder = path(QStringLiteral("lists/resize_files_list.journal"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto inPlaceOfAFolder = kv::openFileJournal(folder);
    EXPECT_FALSE(inPlaceOfAFolder->read());
    EXPECT_FALSE(inPlaceOfAFolder->unreadable().isEmpty());
    EXPECT_FALSE(inPlaceOfAFolder->rewrite({{'L', "[]"}}));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A store that could not be understood is moved aside, beside itself and under a name of its own; the next
// rewrite starts a new store, and a second one set aside takes another name.
TEST_F(FileJournalPlaces, ADamagedListIsSetAsideBesideItself) {
    const QString list = path(QStringLiteral("lists/compress_files_list.journal"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("lists"))));
    QStringList aside;
    for (const QByteArray& damaged : {QByteArray("junk"), QByteArray()}) {
        kv::test::writeFile(list, damaged);
        const auto journal = kv::openFileJournal(list);
        ASSERT_TRUE(journal->read());
        const std::optional<QString> moved = journal->setAside();
        ASSERT_TRUE(moved);
        EXPECT_TRUE(moved->startsWith(list + QStringLiteral(".damaged-"))) << moved->toStdString();
        EXPECT_EQ(kv::test::readFile(*moved), damaged);
        EXPECT_FALSE(QFileInfo::exists(list));
        ASSERT_TRUE(journal->rewrite({{'L', "[]"}}));
        aside << *moved;
    }
    EXPECT_NE(aside[0], aside[1]);
    EXPECT_EQ(stored(list), QList<QByteArray>{"L[]"});
}

TEST(MemoryJournal, SharesItsBytesAndTellsOtherWritersApart) {
    const auto stored = std::make_shared<kv::MemoryJournalBytes>();
    const auto first = kv::openMemoryJournal(stored);
    const auto second = kv::openMemoryJournal(stored);
    ASSERT_TRUE(first->rewrite({threeRecords[0]}));
    ASSERT_TRUE(second->read());
    EXPECT_TRUE(second->append({threeRecords[1]}));
    EXPECT_FALSE(first->append({threeRecords[2]}));
    EXPECT_EQ(stored->bytesWritten, first->bytesWritten() + second->bytesWritten());
    EXPECT_EQ(payloadsOf(*kv::openMemoryJournal(stored)->read()).size(), 2);
}

} // namespace
