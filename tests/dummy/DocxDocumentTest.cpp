// SPDX-License-Identifier: MIT
#include "DummyTestSupport.h"

#include "support/ExternalTool.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Returns the raw bytes of one archive entry, so "[Content_Types].xml" is passed to unzip as
// "[[]Content_Types].xml" and matches only itself.
QByteArray entry(const QString& archive, QString name) {
    // unzip takes entry names as wildcard patterns, where "[" opens a set.
    name.replace(QStringLiteral("["), QStringLiteral("[[]"));
    return runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, name}).output;
}

// Lists the entry names, one per line of unzip's output, dropping the empty line at the end.
QStringList entries(const QString& archive) {
    return QString::fromUtf8(runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive}).output)
        .split(u'\n', Qt::SkipEmptyParts);
}

// Reads the whole input and gives an empty string when it is well-formed XML, otherwise the
// reader's error text, so tests can compare against QString() and print the error on failure.
QString xmlError(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? reader.errorString() : QString();
}

// Each test gets a fresh temporary folder and one generator; the tests below that write twice rely
// on both writes coming from that same generator.
class DocxDocumentTest : public ::testing::Test {
protected:
    DummyDocumentSettings docx(qint64 size) {
        DummyDocumentSettings settings;
        settings.format = DummyDocumentFormat::docx;
        settings.targetSize = size;
        return settings;
    }
    // Names the file after its size (5000 gives "5000.docx") so several sizes can be written side
    // by side, and returns the path the generator reports.
    QString write(qint64 size) {
        return generator.generateDocument(docx(size), fileIn(dir.path(), QStringLiteral("%1.docx").arg(size))).path;
    }

    QTemporaryDir dir;
    DummyDocumentGenerator generator{fixtureFaker()};
};

TEST_F(DocxDocumentTest, PartsHaveTheirFixedContentAndEscapedBody) {
    // The body mixes all five XML specials with a 0x01 control character; the escaped form shows
    // the 0x01 dropped and each special escaped.
    const QString body = QStringLiteral("a&b") + QChar(0x01) + QStringLiteral("<c> \"d\" 'e'");
    const auto parts = docx::buildStructureFiles(body, QDateTime(QDate(2025, 1, 31), QTime(9, 15), Qt::UTC));
    const QByteArray escaped = "a&amp;b&lt;c&gt; &quot;d&quot; &apos;e&apos;";
    // The parts must come in this order (later checks read index 2 as core.xml and index 4 as
    // document.xml); only document.xml grows with the escaped body.
    const QList<std::pair<QString, qint64>> expected{
        {QStringLiteral("[Content_Types].xml"), 565}, // the padding part's content type comes with the part
        {QStringLiteral("_rels/.rels"), 454},
        {QStringLiteral("docProps/core.xml"), 706},
        {QStringLiteral("word/_rels/document.xml.rels"), 157},
        {QStringLiteral("word/document.xml"), 295 + escaped.size()},
    };
    ASSERT_EQ(parts.size(), expected.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].relativePath, expected[i].first);
        EXPECT_EQ(parts[i].uncompressedSize, expected[i].second) << expected[i].first.toStdString();
        // The declared uncompressed size must match the bytes actually held, and no part may carry
        // a trailing newline that the size would miss.
        EXPECT_EQ(parts[i].data.size(), parts[i].uncompressedSize);
        EXPECT_FALSE(parts[i].data.endsWith('\n'));
        EXPECT_EQ(xmlError(parts[i].data), QString()) << expected[i].first.toStdString();
    }
    EXPECT_TRUE(parts[4].data.contains(">" + escaped + "</w:t>"));
    EXPECT_TRUE(parts[2].data.contains(">2025-01-31T09:15:00Z</dcterms:created>"));
    // Without the padding part the content types carry no "bin" default; that line is added only
    // together with the part.
    EXPECT_FALSE(parts[0].data.contains("bin"));
}

TEST_F(DocxDocumentTest, EverySizeFromTheMinimumIsReachedExactly) {
    const qint64 minimum = docx::minimumSize(generator.docxStructureFiles());
    // The extras sit around the two thresholds, 120 and 190, including 190 (still no padding part)
    // and 191 (a padding part of one byte).
    for (const qint64 extra : {0, 1, 100, 110, 120, 121, 122, 190, 191, 192, 70'000}) {
        SCOPED_TRACE(extra);
        const QString path = write(minimum + extra);
        EXPECT_EQ(readFile(path).size(), minimum + extra);
        const ToolRun test = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
        EXPECT_EQ(test.exitCode, 0) << test.output.constData();
        const QStringList names = entries(path);
        for (const QString& name : names) {
            if (name != docx::paddingPath) {
                EXPECT_EQ(xmlError(entry(path, name)), QString()) << name.toStdString();
            }
        }
        // The padding part needs room for its headers and its content type's line (70 bytes); less room goes
        // into blank space.
        const bool padded = extra > 120 + 70;
        EXPECT_EQ(names.contains(docx::paddingPath), padded);
        const bool typed = entry(path, QStringLiteral("[Content_Types].xml"))
                               .contains(R"(<Default Extension="bin" ContentType="application/octet-stream"/>)");
        EXPECT_EQ(typed, padded);
        if (padded) {
            // The padding part holds only zero bytes, extra - 190 of them: 70'000 extra gives
            // 69'810 bytes, 191 gives one.
            EXPECT_EQ(entry(path, docx::paddingPath), QByteArray(extra - 190, '\0'));
        }
    }
}

TEST_F(DocxDocumentTest, ATargetBelowTheSmallestPackageIsRefusedBeforeWriting) {
    const qint64 minimum = docx::minimumSize(generator.docxStructureFiles());
    try {
        // One byte under the minimum must throw TargetSizeTooSmall instead of writing anything.
        write(minimum - 1);
        FAIL() << "a document smaller than its parts was written";
    } catch (const DummyFileError& error) {
        EXPECT_EQ(error.kind(), DummyFileError::Case::TargetSizeTooSmall);
    }
    // The refusal happens before any file, temporary or final, is created in the folder.
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
}

// Long words (and XML specials, which escape to several characters) make a long body; it ends a sentence or
// two earlier so that a 3 KB document can still be made.
TEST_F(DocxDocumentTest, AThreeKilobyteDocumentIsAlwaysPossible) {
    mimicore::Faker::Options options;
    // A fixed seed and a word list of just these two long words make the body as long as this
    // vocabulary allows, and the same on every run.
    options.random = std::make_shared<mimicore::RandomSource>(3);
    options.provider.storeLocaleData(
        "en", R"({"en": {"faker": {"lorem": {"words": ["necessitatibus&", "exercitationem<>"]}}}})");
    DummyDocumentGenerator wordy(std::make_unique<mimicore::Faker>("en", std::move(options)));
    const QList<docx::StructureFile> parts = wordy.docxStructureFiles();
    // Even with the long escaped words, the smallest package must leave room for a 3000-byte
    // document.
    EXPECT_LE(docx::minimumSize(parts), 3000);
    const QByteArray body = parts[4].data;
    // One of the words starts the first sentence, hence the capital letter, and its specials
    // appear escaped.
    EXPECT_TRUE(body.contains("Necessitatibus&amp;") || body.contains("Exercitationem&lt;&gt;"));
    const QString path = wordy.generateDocument(docx(3000), fileIn(dir.path(), QStringLiteral("3KB.docx"))).path;
    EXPECT_EQ(readFile(path).size(), 3000);
    const ToolRun test = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    EXPECT_EQ(test.exitCode, 0) << test.output.constData();
    EXPECT_EQ(xmlError(entry(path, QStringLiteral("word/document.xml"))), QString());
}

TEST_F(DocxDocumentTest, DocumentsOfOneGeneratorShareTheirBodyAndCreationTime) {
    // Two different sizes from one generator; only the padding may differ, so document.xml and
    // core.xml must match byte for byte.
    const QString first = write(5000);
    const QString second = write(9000);
    for (const QString& name : {QStringLiteral("word/document.xml"), QStringLiteral("docProps/core.xml")})
        EXPECT_EQ(entry(first, name), entry(second, name));
    // The body is the lorem text with the characters XML cannot hold dropped.
    const QByteArray body = entry(first, QStringLiteral("word/document.xml"));
    EXPECT_FALSE(body.contains('\x01'));
    EXPECT_TRUE(body.contains("&lt;delta&gt;") || body.contains("beta&amp;gamma") || body.contains("alpha"));
}

} // namespace
