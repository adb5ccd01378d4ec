// SPDX-License-Identifier: MIT
#include "DummyTestSupport.h"

#include "platform/PlatformError.h"
#include "platform/Localization.h"
#include "support/PermissionsEnforced.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFuture>
#include <QLocale>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace kv;
using namespace kv::test;
using kv::test::PermissionsEnforced;

namespace {

// Plain-text settings of a given byte size; the other tests switch the format on a copy when they
// need pdf or docx.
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
    // dummy_3.txt already exists and dummy_4.txt exists as a folder, so a text document numbered
    // from 3 must skip both.
    writeFile(dir.filePath(QStringLiteral("dummy_3.txt")), "keep me");
    QDir(dir.path()).mkdir(QStringLiteral("dummy_4.txt")); // a folder takes a name as well
    // The image also starts at 3 and gets it, because only dummy_3.txt is taken, not dummy_3.png.
    const DummyFileResult image = service.generateImage(DummyImageSettings{},
                                                        numberedTarget(dir.path(), QStringLiteral("dummy"), QStringLiteral("png"), 3));
    EXPECT_EQ(image.number, 3);
    const DummyFileResult document = service.generateDocument(txt(10), numberedTarget(dir.path(), QStringLiteral("dummy"), QStringLiteral("txt"), 3));
    EXPECT_EQ(document.number, 5);
    EXPECT_EQ(document.path, dir.filePath(QStringLiteral("dummy_5.txt")));
    EXPECT_EQ(document.size, 10);
    // The existing file keeps its content, and the folder listing shows nothing was added except
    // the two new files.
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
        // An exact target does not move on to another number: a taken path fails with EEXIST and
        // the reason reads "<path>: <system text>.".
        service.generateDocument(pdf, DummyOutputTarget::exactly(path));
        FAIL() << "replaced a file";
    } catch (const DummyFileError& error) {
        EXPECT_EQ(error.reason(), QStringLiteral("%1: %2.").arg(path, QString::fromLocal8Bit(std::strerror(EEXIST))));
    }
    EXPECT_EQ(readFile(path), QByteArray("precious"));
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("taken.pdf")});
}

TEST_F(DummyFileServiceTest, NamesThatLeaveTheFolderAreRefused) {
    for (const QString& name : {QStringLiteral("../escape.txt"), QStringLiteral("sub/x.txt"), QStringLiteral(".."),
                                QString()}) {
        // The name function ignores the number and always returns the same name: a parent step, a
        // subfolder, ".." and an empty name must each fail with EINVAL.
        const DummyOutputTarget target{dir.path(), 1, [name](qint64) { return name; }};
        DummyDocumentSettings pdf = txt(500);
        pdf.format = DummyDocumentFormat::pdf;
        try {
            service.generateDocument(pdf, target);
            ADD_FAILURE() << name.toStdString();
        } catch (const DummyFileError& error) {
            EXPECT_TRUE(error.reason().endsWith(QString::fromLocal8Bit(std::strerror(EINVAL)) + u'.'))
                << error.message().toStdString();
        }
    }
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
    // Nothing may appear in the parent folder either, where "../escape.txt" would have landed.
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("../escape.txt"))));
}

TEST_F(DummyFileServiceTest, DocumentsAskedForFromManyThreadsAreWrittenOneAfterAnother) {
    const DocumentSchema schema = DocumentSchema::defaultSchema();
    QList<QFuture<DummyFileResult>> jobs;
    for (int i = 0; i < 6; ++i) {
        // Six jobs on the thread pool share one service and one schema, taken by reference; the
        // schema outlives them because every result is awaited below before the test returns.
        jobs.append(QtConcurrent::run([this, &schema, i] {
            // Alternating JSON and CSV, with no row count and a target of 1500 bytes.
            DummyDocumentSettings settings{i % 2 ? DummyDocumentFormat::json : DummyDocumentFormat::csv, std::nullopt,
                                           1500, schema};
            return service.generateDocument(settings, numberedTarget(dir.path(), QStringLiteral("doc%1").arg(i),
                                                                     i % 2 ? QStringLiteral("json") : QStringLiteral("csv")));
        }));
    }
    for (QFuture<DummyFileResult>& job : jobs)
        EXPECT_GT(job.result().size, 1500);
    // Once all writes are done the generator's value cache must be empty again.
    EXPECT_TRUE(service.documentGenerator().valueCacheIsEmpty());
    EXPECT_EQ(folderEntries(dir.path()).size(), 6);
}

// Every writer that cannot write says so in its own words, then names the user's file (never the hidden
// temporary it was writing) and the system's reason; nothing is left behind and no folder is made.
TEST_F(DummyFileServiceTest, AFileThatCannotBeWrittenNamesTheFileAndTheReason) {
    // Four ways a write can fail, each paired below with the errno whose system text the message
    // must end with.
    enum class Place { FullDisk, ReadOnlyFolder, FolderIsAFile, MissingFolder };
    struct Writer {
        const char* extension;
        std::function<DummyFileResult(DummyFileService&, const DummyOutputTarget&)> write;
        DummyFileError::Case kind;
    };
    // Builds a writer for one format at 100'000 bytes; formats that use a schema also get 2000
    // rows and their format's default schema.
    const auto document = [](DummyDocumentFormat format) {
        return [format](DummyFileService& service, const DummyOutputTarget& target) {
            DummyDocumentSettings settings = txt(100'000);
            settings.format = format;
            if (usesSchema(format)) {
                settings.rowCount = 2000;
                settings.schema = DocumentSchema::defaultSchema(format);
            }
            return service.generateDocument(settings, target);
        };
    };
    // All five document formats report CannotWriteTextFile, while the image reports
    // CannotSaveImage.
    const Writer writers[] = {
        {"txt", document(DummyDocumentFormat::txt), DummyFileError::Case::CannotWriteTextFile},
        {"csv", document(DummyDocumentFormat::csv), DummyFileError::Case::CannotWriteTextFile},
        {"json", document(DummyDocumentFormat::json), DummyFileError::Case::CannotWriteTextFile},
        {"docx", document(DummyDocumentFormat::docx), DummyFileError::Case::CannotWriteTextFile},
        {"pdf", document(DummyDocumentFormat::pdf), DummyFileError::Case::CannotWriteTextFile},
        {"png",
         [](DummyFileService& service, const DummyOutputTarget& target) {
             return service.generateImage(DummyImageSettings{}, target);
         },
         DummyFileError::Case::CannotSaveImage},
    };
    const std::pair<Place, int> places[] = {
        {Place::FullDisk, ENOSPC}, {Place::ReadOnlyFolder, EACCES}, {Place::FolderIsAFile, ENOTDIR},
        {Place::MissingFolder, ENOENT}};
    for (const auto& [place, code] : places) {
        for (const Writer& writer : writers) {
            SCOPED_TRACE(std::to_string(int(place)) + " " + writer.extension);
            // A fresh root for each combination, so a read-only or replaced folder from one case
            // cannot affect the next.
            QTemporaryDir root;
            QString folder = root.filePath(QStringLiteral("out"));
            QDir().mkpath(folder);
            DummyOutputTarget target = fileIn(folder, QStringLiteral("dummy_1.") + QString::fromLatin1(writer.extension));
            std::optional<PermissionsEnforced> enforced;
            switch (place) {
            // The target's write step is swapped for diskFullAfter(100) from the test support, and
            // the write must fail with ENOSPC.
            case Place::FullDisk: target.write = diskFullAfter(100); break;
            case Place::ReadOnlyFolder:
                ::chmod(QFile::encodeName(folder).constData(), 0555);
                enforced.emplace();
                ASSERT_FALSE(PermissionsEnforced::canCreateIn(folder));
                break;
            case Place::FolderIsAFile:
                QDir(folder).removeRecursively();
                writeFile(folder, "a file where the folder should be");
                break;
            case Place::MissingFolder: QDir(folder).removeRecursively(); break;
            }
            // The message must name this user-facing path (number 1), never the temporary file the
            // writer was filling.
            const QString path = QDir(target.folder).filePath(target.fileName(1));
            try {
                writer.write(service, target);
                ADD_FAILURE() << "wrote " << path.toStdString();
            } catch (const DummyFileError& error) {
                EXPECT_EQ(error.kind(), writer.kind);
                // Expected form: localized case text, a space, the path, ": ", the system's reason
                // and a final period.
                EXPECT_EQ(error.message(), kv::L(DummyFileError::key(writer.kind)) + QLatin1Char(' ') + path +
                                               QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code)) +
                                               QLatin1Char('.'));
            }
            // Write permission comes back before the folder is listed and before QTemporaryDir
            // removes the root.
            enforced.reset();
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            // Only in these two places does the folder still exist to be inspected, and it must
            // hold no leftover temporary file.
            if (place == Place::FullDisk || place == Place::ReadOnlyFolder) {
                EXPECT_TRUE(folderEntries(folder).isEmpty()) << folderEntries(folder).join(u' ').toStdString();
            }
            if (place == Place::MissingFolder) {
                EXPECT_FALSE(QFileInfo::exists(folder)); // nothing makes the folder behind the caller's back
            }
        }
    }
}

// Settings a writer refuses say which limit they passed.
TEST_F(DummyFileServiceTest, RefusedSettingsSayTheLimitTheyPassed) {
    struct Case {
        DummyDocumentSettings settings;
        DummyFileError::Case kind;
        QString reason;
    };
    const DocumentSchema noFields;
    // The reasons are looked up before the table is built: GCC 12 reads the clean-up of a table left half-built by
    // a throwing lookup as a use of an uninitialised value (-Wmaybe-uninitialized).
    const QString noFieldsReason = kv::L("error_dummy_reason_no_fields");
    const QString rowsReason = kv::L("error_dummy_reason_rows").arg(QLocale().toString(1000000));
    const QString sizeReason = kv::L("error_dummy_reason_size").arg(QLocale().toString(1048576000));
    // An empty schema and a missing schema both give the no-fields reason, zero CSV rows the rows
    // limit, and a zero text size the size limit; all four are InvalidFileSize.
    const Case cases[] = {
        {{DummyDocumentFormat::csv, std::nullopt, 10, noFields}, DummyFileError::Case::InvalidFileSize,
         noFieldsReason},
        {{DummyDocumentFormat::json, std::nullopt, 10, std::nullopt}, DummyFileError::Case::InvalidFileSize,
         noFieldsReason},
        {{DummyDocumentFormat::csv, std::nullopt, 0, DocumentSchema::defaultSchema()},
         DummyFileError::Case::InvalidFileSize, rowsReason},
        {{DummyDocumentFormat::txt, 0, std::nullopt, std::nullopt}, DummyFileError::Case::InvalidFileSize,
         sizeReason},
    };
    for (const Case& c : cases) {
        try {
            service.generateDocument(c.settings, fileIn(dir.path(), QStringLiteral("refused")));
            ADD_FAILURE() << c.reason.toStdString();
        } catch (const DummyFileError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.message(), kv::L(DummyFileError::key(c.kind)) + QLatin1Char(' ') + c.reason);
        }
    }
    // 1000 bytes is below the DOCX minimum, and the reason quotes that minimum as computed from
    // the generator's own structure files.
    DummyDocumentSettings docx = txt(1000);
    docx.format = DummyDocumentFormat::docx;
    try {
        service.generateDocument(docx, fileIn(dir.path(), QStringLiteral("small.docx")));
        ADD_FAILURE() << "a 1 KB DOCX";
    } catch (const DummyFileError& error) {
        EXPECT_EQ(error.kind(), DummyFileError::Case::TargetSizeTooSmall);
        const qint64 minimum = docx::minimumSize(service.documentGenerator().docxStructureFiles());
        EXPECT_EQ(error.reason(), kv::L("error_dummy_reason_docx_minimum").arg(QLocale().toString(minimum)));
    }
    // None of the refused settings leaves a file in the folder.
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
}

TEST_F(DummyFileServiceTest, ImagesAreMadeFromManyThreadsAtOnceEachUnderItsOwnName) {
    QList<QFuture<DummyFileResult>> jobs;
    for (int i = 0; i < 8; ++i) {
        // Eight images of widths 100 to 107 are requested at once, all numbered from 1.
        jobs.append(QtConcurrent::run([this, i] {
            // All start at number 1: each takes the next free name.
            return service.generateImage(DummyImageSettings{100 + i, 50, DummyImageFormat::Png, Qt::darkGreen},
                                         numberedTarget(dir.path(), QStringLiteral("img"), QStringLiteral("png")));
        }));
    }
    QSet<qint64> numbers;
    for (QFuture<DummyFileResult>& job : jobs)
        numbers.insert(job.result().number);
    // Each number from 1 to 8 is taken exactly once: no two threads wrote under the same name.
    EXPECT_EQ(numbers, (QSet<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(folderEntries(dir.path()).size(), 8);
}

TEST(DummyFileErrorTest, EveryCaseShowsItsOwnText) {
    using Case = DummyFileError::Case;
    // Each case is paired with its localization key; the loop checks the key, the message and
    // comparison with the case.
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
        // A message equal to its key would mean no translation was found for it.
        EXPECT_NE(message, QString::fromLatin1(key)) << key;
        messages.insert(message);
        EXPECT_TRUE(DummyFileError(c) == c);
    }
    // Every case must show a different text, so no two keys share a translation.
    EXPECT_EQ(messages.size(), keys.size());
}

} // namespace
