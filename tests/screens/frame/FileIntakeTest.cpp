// SPDX-License-Identifier: MIT
#include "platform/PathBytes.h"
#include "platform/images/ImageTypes.h"
#include "screens/frame/FileIntake.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using kv::FileItem;
using namespace kv::intake;

namespace {

// Checks the helpers that turn dropped, pasted or picked URLs into paths a tool may take in. Paths
// come from URL lists, or from the clipboard's URL list or GNOME copied-files form. They are then
// filtered by type and by what exists on disk, and any path that is an output of a listed entry is
// refused. The tests also check which file a row copies or drags, and the picker's name filters.
// The fixture writes small real files into a temporary folder, because the filters skip paths with
// nothing there. listed() builds entries with or without an output.
class FileIntakeTest : public ::testing::Test {
protected:
    QString file(const QString& name) {
        kv::test::writeFile(dir.filePath(name), "bytes");
        return dir.filePath(name);
    }
    QTemporaryDir dir;
};

// A listed entry; one with an output is completed, as only a completed job leaves one.
FileItem listed(const QString& input, std::optional<QString> output) {
    FileItem item = FileItem::forFile(input, 5);
    // Tested before the move below, so an entry with an output is marked completed.
    if (output)
        item.status = kv::ProcessingStatus::completed();
    item.outputPath = std::move(output);
    return item;
}

} // namespace

TEST_F(FileIntakeTest, OnlyLocalFilesAreInputs) {
    // Only the two file: URLs give paths; the https, mailto and empty URLs are dropped, and the
    // escaped space in "c d.jpg" comes back as a plain space.
    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")), QUrl(QStringLiteral("https://x.org/b.png")),
                           QUrl(QStringLiteral("mailto:someone@x.org")), QUrl(), QUrl::fromLocalFile(QStringLiteral("/tmp/c d.jpg"))};
    EXPECT_EQ(localPaths(urls), (QStringList{"/tmp/a.png", "/tmp/c d.jpg"}));
}

TEST_F(FileIntakeTest, PasteFilterKeepsSupportedTypesInOrder) {
    // A folder named like a PNG shows that a matching suffix alone is not enough.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
    const QStringList compressTypes{kv::types::png, kv::types::jpeg, kv::types::heic, kv::types::heif, kv::types::webp};
    // b.JPG has an upper-case suffix and is still kept as jpeg; pdf, tiff and txt are not among
    // the given types.
    const QString png = file("a.png"), jpeg = file("b.JPG"), webp = file("c.webp"), heif = file("d.heif"),
                  pdf = file("e.pdf"), tiff = file("f.tiff"), text = file("g.txt");
    const QString missing = dir.filePath("gone.png"), folder = dir.filePath("folder.png");
    const QStringList all{pdf, png, missing, jpeg, tiff, webp, folder, heif, text};
    // Results follow the input order, not the types' order: webp comes before heif here, although
    // heif is listed first in compressTypes.
    EXPECT_EQ(filterSupported(all, compressTypes), (QStringList{png, jpeg, webp, heif}));
    // No types: every existing file, never a folder or a path with nothing there.
    EXPECT_EQ(filterSupported(all, {}), (QStringList{pdf, png, jpeg, tiff, webp, heif, text}));
}

TEST_F(FileIntakeTest, OutputsOfListedEntriesAreRefusedButInputsMayRepeat) {
    // Only a.png has an output (/out/a.png); b.png has none.
    const QList<FileItem> files{listed("/in/a.png", "/out/a.png"), listed("/in/b.png", std::nullopt)};
    const struct {
        const char* what;
        QStringList given;
        QStringList kept;
    } cases[] = {
        {"an output", {"/out/a.png"}, {}},
        {"an output written another way", {"/out/../out/./a.png"}, {}},
        {"an input already listed", {"/in/a.png", "/in/b.png"}, {"/in/a.png", "/in/b.png"}},
        {"the same new file twice", {"/new/c.png", "/new/c.png"}, {"/new/c.png", "/new/c.png"}},
        {"mixed", {"/out/a.png", "/new/c.png"}, {"/new/c.png"}},
    };
    // The second case is refused too, so paths are compared after "." and ".." are resolved.
    for (const auto& c : cases)
        EXPECT_EQ(removeOutputPaths(c.given, files), c.kept) << c.what;
}

TEST_F(FileIntakeTest, ClipboardUrlsComeFromTheUrlListOrTheGnomeForm) {
    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
    EXPECT_EQ(localPaths(clipboardUrls(&urls)), QStringList{"/tmp/a.png"});

    QMimeData gnome;
    // The GNOME form is "copy" followed by one encoded URL per line; the trailing newline adds no
    // empty path.
    gnome.setData(QString::fromLatin1(gnomeCopiedFilesType), "copy\nfile:///tmp/a%20b.png\nfile:///tmp/c.jpg\n");
    EXPECT_EQ(localPaths(clipboardUrls(&gnome)), (QStringList{"/tmp/a b.png", "/tmp/c.jpg"}));

    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.png"));
    // A plain-text path is not read as a file, and null mime data gives an empty list.
    EXPECT_TRUE(clipboardUrls(&text).isEmpty());
    EXPECT_TRUE(clipboardUrls(nullptr).isEmpty());
}

TEST_F(FileIntakeTest, CopiedFileIsOfferedAsACopyInEveryForm) {
    const QString path = file("my photo.png");
    // The caller owns the returned mime data, so the unique_ptr deletes it.
    const std::unique_ptr<QMimeData> data(fileCopyData(path));
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    const QByteArray gnome = data->data(QString::fromLatin1(gnomeCopiedFilesType));
    EXPECT_EQ(gnome, "copy\n" + QUrl::fromLocalFile(path).toEncoded());
    EXPECT_EQ(data->text(), path);
    // What we put on the clipboard reads back as the same file.
    EXPECT_EQ(localPaths(clipboardUrls(data.get())), QStringList{path});
}

TEST_F(FileIntakeTest, CopyTakesTheOutputThenTheInputAndDragOnlyTheOutput) {
    const QString input = file("in.png");
    const QString output = file("out.png");
    FileItem item = listed(input, output);
    // While the output exists, both copying and dragging take it.
    EXPECT_EQ(copySource(item), output);
    EXPECT_EQ(dragSource(item), output);

    ASSERT_TRUE(QFile::remove(output));
    // Without the output on disk, copying falls back to the input and dragging offers nothing.
    EXPECT_EQ(copySource(item), input);
    EXPECT_EQ(dragSource(item), std::nullopt);

    ASSERT_TRUE(QFile::remove(input));
    // With both files gone there is nothing left to copy.
    EXPECT_EQ(copySource(item), std::nullopt);

    // No output yet: the input is copied, nothing is dragged.
    FileItem pending = listed(file("p.png"), std::nullopt);
    EXPECT_EQ(copySource(pending), pending.path);
    EXPECT_EQ(dragSource(pending), std::nullopt);

    // Run again, or failed since: an earlier output still on disk is not this entry's result.
    for (const kv::ProcessingStatus& status : {kv::ProcessingStatus::pending(), kv::ProcessingStatus::processing(),
                                               kv::ProcessingStatus::failed(QStringLiteral("broken"))}) {
        // listed() marks the entry completed and the loop then overwrites the status, so the
        // output file exists but belongs to no finished job.
        FileItem again = listed(file("again.png"), file("again-out.png"));
        again.status = status;
        EXPECT_EQ(copySource(again), again.path);
        EXPECT_EQ(dragSource(again), std::nullopt);
    }
}

TEST_F(FileIntakeTest, PickerFiltersNameEveryTypeInBothCases) {
    const QStringList filters = nameFilters({kv::types::png, kv::types::jpeg, kv::types::webp}, QStringLiteral("Images"));
    // Three types give four filters; only the first is checked, for its "Images (" label and for
    // each suffix in both cases, *.JPEG for jpeg included.
    ASSERT_EQ(filters.size(), 4);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("Images (")));
    for (const char* pattern : {"*.png", "*.PNG", "*.jpg", "*.JPEG", "*.webp"})
        EXPECT_TRUE(filters[0].contains(QLatin1String(pattern))) << pattern;
    // No types give no filters at all.
    EXPECT_TRUE(nameFilters({}, QStringLiteral("Images")).isEmpty());
}

// A FIFO named like an image must never reach a tool: whoever opened it would wait for a writer for ever. This
// test finishing at all shows that nothing opened it.
TEST_F(FileIntakeTest, FifosAndMissingPathsAreNoInputs) {
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    // mkfifo returns 0 on success; the test cannot go on without the FIFO.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString png = file("a.png");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QStringList given{fifo, png, QStringLiteral("/dev/null"), folder, dir.filePath("gone.png")};
    // Only the regular file and the folder are kept; the FIFO, the /dev/null device and the
    // missing path are dropped.
    EXPECT_EQ(onlyFilesAndFolders(given), (QStringList{png, folder}));
    EXPECT_EQ(filterSupported(given, {kv::types::png}), QStringList{png});
    // With no types the folder goes as well, unlike onlyFilesAndFolders above.
    EXPECT_EQ(filterSupported(given, {}), QStringList{png});
}

TEST_F(FileIntakeTest, UrlPathsKeepNamesThatAreNotUtf8) {
    struct Case {
        const char* url;
        QByteArray pathBytes;
    };
    // Percent-escaped bytes that are not valid UTF-8 must reach the same bytes on disk, and a
    // localhost host reads as no host.
    const Case cases[] = {
        {"file:///tmp/bad%FF%FEname.png", "/tmp/bad\xFF\xFEname.png"},
        {"file:///tmp/caf%C3%A9.jpg", "/tmp/caf\xC3\xA9.jpg"},
        {"file:///tmp/c%20d.jpg", "/tmp/c d.jpg"},
        {"file://localhost/tmp/x.png", "/tmp/x.png"},
    };
    for (const Case& c : cases) {
        const QStringList paths = localPaths({QUrl(QString::fromLatin1(c.url))});
        ASSERT_EQ(paths.size(), 1) << c.url;
        // The check compares raw bytes, since a QString comparison could hide a lossy conversion.
        EXPECT_EQ(kv::pathBytes(paths.first()), c.pathBytes) << c.url;
    }
    // The readable name reads as Qt reads it.
    EXPECT_EQ(localPaths({QUrl(QStringLiteral("file:///tmp/caf%C3%A9.jpg"))}), QStringList{QString::fromUtf8("/tmp/caf\xC3\xA9.jpg")});
}
