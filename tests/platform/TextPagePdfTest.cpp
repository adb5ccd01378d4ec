// SPDX-License-Identifier: MIT
#include "platform/StreamingFile.h"
#include "platform/TextPagePdf.h"
#include "support/ExternalTool.h"
#include "support/TestFiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::StreamingFile;
using kv::TextPagePdf;
using namespace kv::test;

namespace {

// A one-page document with fixed text, whose bareSize is the smallest file it can write.
TextPagePdf dummyPage() {
    TextPagePdf::Page page;
    page.text = QStringLiteral("Dummy PDF Document");
    return TextPagePdf(page);
}

QString writePdf(const QTemporaryDir& dir, qint64 target) {
    StreamingFile file(dir.path());
    dummyPage().write(file, target);
    // The name carries the target, so the files of one test do not collide in the shared folder.
    const QString path = dir.filePath(QStringLiteral("page-%1.pdf").arg(target));
    EXPECT_TRUE(file.placeNew(path));
    return path;
}

// Every size is a valid PDF whose text a reader finds, ending in its cross-reference table and %%EOF.
void expectValidPdf(const QString& path) {
    const ToolRun check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.output.constData();
    const ToolRun text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_EQ(text.exitCode, 0) << text.output.constData();
    EXPECT_TRUE(text.output.contains("Dummy PDF Document")) << text.output.constData();
    const QByteArray bytes = readFile(path);
    // The file must end with startxref, its offset on a line of its own, and %%EOF followed by a
    // newline; only the last 40 bytes are searched.
    static const QRegularExpression end(QStringLiteral("startxref\\n(\\d+)\\n%%EOF\\n$"));
    const auto match = end.match(QString::fromLatin1(bytes.right(40)));
    ASSERT_TRUE(match.hasMatch()) << bytes.right(40).constData();
    // The offset after startxref must point at the cross-reference table's xref keyword.
    EXPECT_EQ(bytes.mid(match.captured(1).toLongLong(), 4), QByteArray("xref"));
}

TEST(TextPagePdfTest, ReachesEveryTargetFromTheBarePageOnExactly) {
    const qint64 bare = dummyPage().bareSize();
    QTemporaryDir dir;
    // Around the bare page, around the smallest stream object, across the digit steps of the padding's
    // length and of the offsets, and a mebibyte and more of padding.
    const QList<qint64> targets{bare + 1, bare + 2, bare + 40, bare + 67, bare + 68, bare + 69, bare + 71,
                                bare + 70, bare + 100, 10'000, 10'001, 10'070, 100'000, 1'048'576 + 3, 3'000'001};
    for (const qint64 target : targets) {
        SCOPED_TRACE(target);
        const QString path = writePdf(dir, target);
        // The written file must have exactly the asked-for size.
        EXPECT_EQ(readFile(path).size(), target);
        expectValidPdf(path);
    }
}

TEST(TextPagePdfTest, ATargetNotAboveTheBarePageGivesTheBarePage) {
    const qint64 bare = dummyPage().bareSize();
    QTemporaryDir dir;
    // A target of 1, of one byte below bareSize, or of bareSize itself yields the bare page, with
    // no padding added.
    for (const qint64 target : {qint64(1), bare - 1, bare}) {
        SCOPED_TRACE(target);
        const QString path = writePdf(dir, target);
        EXPECT_EQ(readFile(path).size(), bare);
        expectValidPdf(path);
    }
}

TEST(TextPagePdfTest, LargePaddingIsAZeroStreamListedInTheCrossReferenceTable) {
    QTemporaryDir dir;
    const QString path = writePdf(dir, 200'000);
    const QByteArray bytes = readFile(path);
    // "0 7" lists objects 0 to 6, so the padding is object 6, the object qpdf is asked to show.
    EXPECT_TRUE(bytes.contains("xref\n0 7\n"));
    const ToolRun object = runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-object=6"), QStringLiteral("--raw-stream-data"), path});
    EXPECT_EQ(object.exitCode, 0) << object.output.left(200).constData();
    EXPECT_GT(object.output.size(), 190'000);
    // More than 190000 bytes of raw stream, all of them zero bytes.
    EXPECT_EQ(object.output.count('\0'), object.output.size());
}

} // namespace
