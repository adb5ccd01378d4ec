// SPDX-License-Identifier: MIT
#include "DummyTestSupport.h"

#include "platform/TextPagePdf.h"
#include "support/ExternalTool.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// A target of one byte is smaller than any PDF, so this first file is the bare page, and its size
// is the floor that the cases below are measured against.
TEST(PdfDocumentTest, APdfIsTheDummyPageGrownToTheTargetOrTheBarePageWhenTheTargetIsSmaller) {
    QTemporaryDir dir;
    DummyDocumentGenerator generator(fixtureFaker());
    const auto write = [&](qint64 size) {
        DummyDocumentSettings settings;
        settings.format = DummyDocumentFormat::pdf;
        settings.targetSize = size;
        return generator.generateDocument(settings, fileIn(dir.path(), QStringLiteral("%1.pdf").arg(size)));
    };
    const qint64 bare = write(1).size;
    EXPECT_GT(bare, 300);
    EXPECT_LT(bare, 1000);
    for (const qint64 size : {bare - 1, bare, bare + 1, qint64(2'000'000)}) {
        SCOPED_TRACE(size);
        const DummyFileResult result = write(size);
        // A target below the bare page, such as bare - 1, still gives bare bytes, and any larger
        // target is met exactly, so the page is grown by exactly the missing bytes.
        EXPECT_EQ(result.size, std::max(size, bare));
        EXPECT_EQ(readFile(result.path).size(), result.size);
        // However much the page is grown, qpdf must accept the file, pdftotext must find the page
        // text, and pdfinfo must report a US Letter page.
        EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), result.path}).exitCode, 0);
        const ToolRun text = runTool(QStringLiteral("pdftotext"), {result.path, QStringLiteral("-")});
        EXPECT_TRUE(text.output.contains("Dummy PDF Document"));
        const ToolRun info = runTool(QStringLiteral("pdfinfo"), {result.path});
        EXPECT_TRUE(info.output.contains("612 x 792 pts")) << info.output.constData();
    }
}

} // namespace
