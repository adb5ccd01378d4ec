// SPDX-License-Identifier: MIT
#include "platform/PlatformError.h"
#include "platform/StoredZipWriter.h"
#include "platform/StreamingFile.h"
#include "support/ExternalTool.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::PlatformError;
using kv::StoredZipWriter;
using kv::StreamingFile;
using namespace kv::test;

namespace {

// Bytes are read little-endian, the low byte at `at`. For example, bytes 0x50 0x4b give 0x4b50.
quint16 u16At(const QByteArray& bytes, qsizetype at) {
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}
// A 32-bit value is two little-endian 16-bit halves, with the low half first.
quint32 u32At(const QByteArray& bytes, qsizetype at) {
    return quint32(u16At(bytes, at)) | quint32(u16At(bytes, at + 2)) << 16;
}

// The letter at position i is 'a' + (7 * i) mod 26: a, h, o, v, c, and so on. The pattern repeats
// only every 26 bytes, so a chunk written at the wrong offset changes the result.
QByteArray pattern(qint64 size) {
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7) % 26);
    return bytes;
}

class StoredZipWriterTest : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT, so the path is returned even when placing fails and the tool
    // checks report the problem.
    QString place(StreamingFile& file, const QString& name = QStringLiteral("a.zip")) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(file.placeNew(path));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(StoredZipWriterTest, WritesEntriesThatUnzipReadsBackWithTheExactLayoutSizes) {
    const QByteArray big = pattern(100'000); // several chunks
    StreamingFile file(dir.path());
    StoredZipWriter zip(file);
    zip.addEntry(QStringLiteral("first.txt"), QByteArray("one"));
    zip.addEntry(QStringLiteral("empty"), QByteArray());
    zip.addEntry(QStringLiteral("folder/big.bin"), big);
    // The archive's size is the end record plus, for each entry, its overhead and its data length.
    // For example, first.txt adds 3 bytes and the empty entry adds none.
    const qint64 expected = StoredZipWriter::endRecordSize + StoredZipWriter::entryOverhead("first.txt") + 3 +
                            StoredZipWriter::entryOverhead("empty") +
                            StoredZipWriter::entryOverhead("folder/big.bin") + big.size();
    EXPECT_EQ(zip.size(), expected);
    // zip.size() is the writer's own count; file.size() confirms that every counted byte is in the
    // file.
    EXPECT_EQ(file.size(), expected);
    const QString path = place(file);

    const ToolRun test = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    EXPECT_EQ(test.exitCode, 0) << test.output.constData();
    EXPECT_EQ(runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("folder/big.bin")}).output, big);
    EXPECT_EQ(runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("first.txt")}).output,
              QByteArray("one"));

    // Stored, no data descriptor, no extra field, 0644 regular files, no archive comment.
    const QByteArray bytes = readFile(path);
    EXPECT_EQ(u32At(bytes, 0), 0x04034b50u);
    EXPECT_EQ(u16At(bytes, 6) & 0x8, 0);  // flags: no data descriptor
    EXPECT_EQ(u16At(bytes, 8), 0);        // method: stored
    EXPECT_EQ(u16At(bytes, 28), 0);       // extra field length
    const qsizetype end = bytes.size() - StoredZipWriter::endRecordSize;
    EXPECT_EQ(u32At(bytes, end), 0x06054b50u);
    EXPECT_EQ(u16At(bytes, end + 10), 3); // entries
    EXPECT_EQ(u16At(bytes, end + 20), 0); // comment length
    // The end record's field at offset 16 gives where the central directory starts.
    const qsizetype central = u32At(bytes, end + 16);
    EXPECT_EQ(u32At(bytes, central), 0x02014b50u);
    // The upper 16 bits of the external attributes hold the Unix mode: 0100644 is a regular file
    // with rw-r--r-- permissions.
    EXPECT_EQ(u32At(bytes, central + 38) >> 16, 0100644u);
    EXPECT_EQ(u16At(bytes, central + 30), 0); // extra
    EXPECT_EQ(u16At(bytes, central + 32), 0); // comment
}

TEST_F(StoredZipWriterTest, TheFileIsACompleteArchiveAfterEveryEntry) {
    StreamingFile file(dir.path());
    StoredZipWriter zip(file);
    zip.addEntry(QStringLiteral("one.txt"), QByteArray("first"));
    const QString snapshot = dir.filePath(QStringLiteral("after-one.zip"));
    // The unplaced temporary file is copied after the first entry. unzip must accept that copy and
    // list only one.txt in it.
    ASSERT_TRUE(QFile::copy(file.temporaryPath(), snapshot));
    zip.addEntry(QStringLiteral("two.txt"), QByteArray("second"));
    const QString path = place(file);

    const ToolRun first = runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), snapshot});
    EXPECT_EQ(first.exitCode, 0) << first.output.constData();
    EXPECT_TRUE(first.output.contains("one.txt"));
    EXPECT_FALSE(first.output.contains("two.txt"));
    const ToolRun both = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    EXPECT_EQ(both.exitCode, 0) << both.output.constData();
    EXPECT_TRUE(both.output.contains("two.txt"));
}

TEST_F(StoredZipWriterTest, AsksForTheDataInOrderInChunksOfAtMost16KiB) {
    const QByteArray data = pattern(40'000);
    QList<std::pair<qint64, qint64>> requests;
    StreamingFile file(dir.path());
    StoredZipWriter zip(file);
    zip.addEntry(QStringLiteral("data"), data.size(), [&](qint64 position, qint64 length) {
        requests.append({position, length});
        return QByteArrayView(data).sliced(position, length);
    });
    // 40000 bytes split into 16384 + 16384 + 7232, requested in order from position 0.
    const QList<std::pair<qint64, qint64>> expected{{0, 16384}, {16384, 16384}, {32768, 40'000 - 32768}};
    EXPECT_EQ(requests, expected);
}

TEST_F(StoredZipWriterTest, ZeroEntriesOfAnyLengthCarryTheRightChecksum) {
    // The sizes cover zero, one byte, exactly one mebibyte, and sizes a few bytes past one and
    // three mebibytes.
    const QList<qint64> sizes{0, 1, 1 << 20, (1 << 20) + 5, 3 * (1 << 20) + 17};
    StreamingFile file(dir.path());
    StoredZipWriter zip(file);
    for (const qint64 size : sizes)
        zip.addZeroEntry(QStringLiteral("zeros-%1").arg(size), size);
    const QString path = place(file);
    const ToolRun test = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    EXPECT_EQ(test.exitCode, 0) << test.output.constData(); // unzip checks every entry's checksum
    for (const qint64 size : sizes) {
        const QByteArray data = runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("zeros-%1").arg(size)}).output;
        EXPECT_EQ(data, QByteArray(size, '\0')) << size;
    }
}

TEST_F(StoredZipWriterTest, AProviderThatFallsShortIsAFailure) {
    StreamingFile file(dir.path());
    StoredZipWriter zip(file);
    // The provider returns 3 bytes where 10 were asked for, so the entry cannot be completed and
    // addEntry throws.
    EXPECT_THROW(zip.addEntry(QStringLiteral("short"), 10, [](qint64, qint64) { return QByteArrayView("abc"); }),
                 PlatformError);
}

} // namespace
