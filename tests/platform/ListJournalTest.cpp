// SPDX-License-Identifier: MIT
#include "platform/ListJournal.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        EXPECT_EQ(good, recordEnds[whole]);
    }
    for (qsizetype at = recordEnds[2]; at < recordEnds[3]; ++at) {
        SCOPED_TRACE(at);
        QByteArray damaged = stored;
        damaged[at] = char(damaged[at] ^ 0x01);
        const ListJournal::Contents contents = format::parse(damaged);
        EXPECT_TRUE(contents.torn);
        EXPECT_EQ(payloadsOf(contents), payloadsOf(format::parse(stored.left(recordEnds[2]))));
    }
    EXPECT_TRUE(format::parse("not a list").torn);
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
