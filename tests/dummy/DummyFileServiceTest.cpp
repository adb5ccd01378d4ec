// SPDX-License-Identifier: MIT
#include "DummyTestSupport.h"

#include "platform/PlatformError.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFuture>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <cerrno>

using namespace kv;
using namespace kv::test;

namespace {

DummyDocumentSettings txt(qint64 size) {
    DummyDocumentSettings settings;
    settings.format = DummyDocumentFormat::txt;
    settings.targetSize = size;
    return settings;
}

class DummyFileServiceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    DummyFileService service;
};

TEST_F(DummyFileServiceTest, ATakenNameMovesToTheNextNumberAndNothingIsReplaced) {
    writeFile(dir.filePath(QStringLiteral("dummy_3.txt")), "keep me");
    QDir(dir.path()).mkdir(QStringLiteral("dummy_4.txt")); // a folder takes a name as well
    const DummyFileResult image = service.generateImage(DummyImageSettings{},
                                                        numberedTarget(dir.path(), QStringLiteral("dummy"), QStringLiteral("png"), 3));
    EXPECT_EQ(image.number, 3);
    const DummyFileResult document = service.generateDocument(txt(10), numberedTarget(dir.path(), QStringLiteral("dummy"), QStringLiteral("txt"), 3));
    EXPECT_EQ(document.number, 5);
    EXPECT_EQ(document.path, dir.filePath(QStringLiteral("dummy_5.txt")));
    EXPECT_EQ(document.size, 10);
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("dummy_3.txt"))), QByteArray("keep me"));
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{QStringLiteral("dummy_3.png"), QStringLiteral("dummy_3.txt"),
                                                      QStringLiteral("dummy_4.txt"), QStringLiteral("dummy_5.txt")}));
}

TEST_F(DummyFileServiceTest, AnExactPathThatIsTakenFailsWithoutTouchingTheFile) {
    const QString path = dir.filePath(QStringLiteral("taken.pdf"));
    writeFile(path, "precious");
    DummyDocumentSettings pdf = txt(5000);
    pdf.format = DummyDocumentFormat::pdf;
    try {
        service.generateDocument(pdf, DummyOutputTarget::exactly(path));
        FAIL() << "replaced a file";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.code(), EEXIST);
    }
    EXPECT_EQ(readFile(path), QByteArray("precious"));
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("taken.pdf")});
}

TEST_F(DummyFileServiceTest, NamesThatLeaveTheFolderAreRefused) {
    for (const QString& name : {QStringLiteral("../escape.txt"), QStringLiteral("sub/x.txt"), QStringLiteral(".."),
                                QString()}) {
        const DummyOutputTarget target{dir.path(), 1, [name](qint64) { return name; }};
        DummyDocumentSettings pdf = txt(500);
        pdf.format = DummyDocumentFormat::pdf;
        try {
            service.generateDocument(pdf, target);
            ADD_FAILURE() << name.toStdString();
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.code(), EINVAL);
        }
    }
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("../escape.txt"))));
}

TEST_F(DummyFileServiceTest, DocumentsAskedForFromManyThreadsAreWrittenOneAfterAnother) {
    const DocumentSchema schema = DocumentSchema::defaultSchema();
    QList<QFuture<DummyFileResult>> jobs;
    for (int i = 0; i < 6; ++i) {
        jobs.append(QtConcurrent::run([this, &schema, i] {
            DummyDocumentSettings settings{i % 2 ? DummyDocumentFormat::json : DummyDocumentFormat::csv, std::nullopt,
                                           1500, schema};
            return service.generateDocument(settings, numberedTarget(dir.path(), QStringLiteral("doc%1").arg(i),
                                                                     i % 2 ? QStringLiteral("json") : QStringLiteral("csv")));
        }));
    }
    for (QFuture<DummyFileResult>& job : jobs)
        EXPECT_GT(job.result().size, 1500);
    EXPECT_TRUE(service.documentGenerator().valueCacheIsEmpty());
    EXPECT_EQ(folderEntries(dir.path()).size(), 6);
}

TEST_F(DummyFileServiceTest, AMissingFolderFailsADocxAsItsOwnErrorAndAPdfWithTheSystemsMessage) {
    const QString missing = dir.filePath(QStringLiteral("gone"));
    DummyDocumentSettings docx = txt(100'000);
    docx.format = DummyDocumentFormat::docx;
    try {
        service.generateDocument(docx, fileIn(missing, QStringLiteral("a.docx")));
        ADD_FAILURE() << "wrote a DOCX into a missing folder";
    } catch (const DummyFileError& error) {
        EXPECT_EQ(error.kind(), DummyFileError::Case::CannotWriteTextFile);
    }
    DummyDocumentSettings pdf = txt(100'000);
    pdf.format = DummyDocumentFormat::pdf;
    try {
        service.generateDocument(pdf, fileIn(missing, QStringLiteral("a.pdf")));
        ADD_FAILURE() << "wrote a PDF into a missing folder";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.code(), ENOENT);
    }
    EXPECT_FALSE(QFileInfo::exists(missing)); // nothing makes the folder behind the caller's back
}

TEST_F(DummyFileServiceTest, ImagesAreMadeFromManyThreadsAtOnceEachUnderItsOwnName) {
    QList<QFuture<DummyFileResult>> jobs;
    for (int i = 0; i < 8; ++i) {
        jobs.append(QtConcurrent::run([this, i] {
            // All start at number 1: each takes the next free name.
            return service.generateImage(DummyImageSettings{100 + i, 50, DummyImageFormat::Png, Qt::darkGreen},
                                         numberedTarget(dir.path(), QStringLiteral("img"), QStringLiteral("png")));
        }));
    }
    QSet<qint64> numbers;
    for (QFuture<DummyFileResult>& job : jobs)
        numbers.insert(job.result().number);
    EXPECT_EQ(numbers, (QSet<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(folderEntries(dir.path()).size(), 8);
}

TEST(DummyFileErrorTest, EveryCaseShowsItsOwnText) {
    using Case = DummyFileError::Case;
    const QList<std::pair<Case, const char*>> keys{
        {Case::InvalidDimensions, "error_dummy_invalid_dimensions"},
        {Case::InvalidFileSize, "error_dummy_invalid_size"},
        {Case::CannotCreateImage, "error_dummy_cannot_create_image"},
        {Case::CannotSaveImage, "error_dummy_cannot_save_image"},
        {Case::CannotCreateTextFile, "error_dummy_cannot_create_text_file"},
        {Case::CannotWriteTextFile, "error_dummy_cannot_write_text_file"},
        {Case::TemplateNotFound, "error_dummy_template_not_found"},
        {Case::TargetSizeTooSmall, "error_dummy_target_size_too_small"},
    };
    QSet<QString> messages;
    for (const auto& [c, key] : keys) {
        EXPECT_STREQ(DummyFileError::key(c), key);
        const QString message = DummyFileError(c).message();
        EXPECT_NE(message, QString::fromLatin1(key)) << key;
        messages.insert(message);
        EXPECT_TRUE(DummyFileError(c) == c);
    }
    EXPECT_EQ(messages.size(), keys.size());
}

} // namespace
