// SPDX-License-Identifier: MIT
#include "engine/resize/ImageResizeService.h"
#include "engine/Errors.h"
#include "platform/Localization.h"
#include "platform/images/WebPCoder.h"
#include "../jpeg/JpegFixtures.h"
#include "support/ImageBytes.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <barrier>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using kv::ImageFormat;
using kv::ImageSize;
using kv::ResizeError;
using kv::ResizeMode;
using kv::ResizePreset;
using kv::ResizeSettings;

// Short alias for an unset optional, so customSize calls read as "width given, height left out"
// without spelling std::nullopt each time.
constexpr auto none = std::nullopt;

namespace {

// Reads without applying any EXIF orientation, so the sizes and pixels checked are the ones stored
// in the file rather than a turned view of them.
QImage readImage(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read();
}

// Fills an ARGB32 canvas so that a colour with alpha, such as fully clear black, keeps its
// transparency in the saved PNG; a failed save is recorded as a test failure but the path is still
// returned.
QString writePng(const QString& path, QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// A 1000 x 500 picture: red in the middle half, blue in the outer quarters.
QString writeBanded(const QString& path) {
    // Blue covers columns 0 to 249 and 750 to 999, red covers 250 to 749, so a centred square crop
    // of the full 500-pixel height is red from edge to edge.
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(250, 0, 500, 500, Qt::red);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// The SVG text is written as given; no parsing or checking happens here, so a broken drawing only
// shows up when the service reads it.
QString writeSvg(const QString& path, const QByteArray& body) {
    kv::test::writeFile(path, body);
    return path;
}

// Each optional left empty stays unset, which the service treats as "follow the source" for that
// side; scale is set only when given, for sizes expressed relative to the others.
ImageSize customSize(const QString& name, std::optional<std::int64_t> w, std::optional<std::int64_t> h,
                     std::optional<double> scale = {}) {
    ImageSize size;
    size.name = name;
    size.width = w;
    size.height = h;
    size.scale = scale;
    return size;
}

// Lists files at any depth, hidden ones included, as paths relative to the folder and sorted, so
// comparisons do not depend on the order the file system returns them in; a folder that does not
// exist gives an empty list.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Each test gets its own fresh source and output temporary folders, removed when the fixture is
// destroyed, so no output from one test can be seen by another.
class ResizeServiceTest : public ::testing::Test {
protected:
    // Builds settings that write into the fixture's output folder; the format defaults to PNG when
    // a test does not care about it.
    ResizeSettings settings(ResizePreset preset, ImageFormat format = ImageFormat::Png) const {
        ResizeSettings s;
        s.preset = preset;
        s.outputFormat = format;
        s.outputFolder = out.path();
        return s;
    }
    QString in(const QString& name) const { return source.filePath(name); }
    QString outPath(const QString& relative) const { return out.filePath(relative); }

    QTemporaryDir source;
    QTemporaryDir out;
    // One service per fixture, built on the shared WebP coder, is reused by every process call
    // within a test.
    kv::ImageResizeService service{kv::WebPCoder::shared()};
};

} // namespace

// The largest scale keeps the source size and the others are that size times scale over three,
// truncated: a 100 x 100 source gives 33, 66 and 100 pixels for 1x, 2x and 3x.
TEST_F(ResizeServiceTest, ResponsiveAndImageSetsFollowTheSourceSize) {
    writePng(in("photo.png"), {100, 100}, Qt::red);
    const kv::ResizeResult responsive = service.process(in("photo.png"), settings(ResizePreset::WebResponsive));
    EXPECT_TRUE(responsive.success);
    EXPECT_FALSE(responsive.error);
    ASSERT_TRUE(responsive.outputPaths);
    EXPECT_EQ(*responsive.outputPaths,
              (QStringList{outPath("photo-responsive/photo1x.png"), outPath("photo-responsive/photo2x.png"),
                           outPath("photo-responsive/photo3x.png")}));
    // 100 / 3 = 33.3 truncates to 33, and 200 / 3 = 66.7 truncates to 66; the 3x file keeps the
    // full 100.
    const QSize responsiveSizes[] = {{33, 33}, {66, 66}, {100, 100}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readImage(responsive.outputPaths->at(i)).size(), responsiveSizes[i]);

    writePng(in("logo.png"), {300, 200}, Qt::red);
    // An iOS image set goes into a folder named after the source with ".imageset" appended, and
    // its files are named "<base>@<n>x".
    const kv::ResizeResult set = service.process(in("logo.png"), settings(ResizePreset::IosImageSet));
    EXPECT_EQ(filesBelow(outPath("logo.imageset")), (QStringList{"logo@1x.png", "logo@2x.png", "logo@3x.png"}));
    // For 300 x 200 at 1x: 300 / 3 = 100 and 200 / 3 = 66.7, giving 100 x 66; at 2x: 600 / 3 = 200
    // and 400 / 3 = 133.3, giving 200 x 133.
    const QSize setSizes[] = {{100, 66}, {200, 133}, {300, 200}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readImage(set.outputPaths->at(i)).size(), setSizes[i]);
}

// A size that cannot be made fails the job by name; the other sizes are still written.
TEST_F(ResizeServiceTest, CustomSizesAreNamedAfterTheSourceAndFailAlone) {
    writePng(in("photo.jpg"), {800, 600}, Qt::red); // a PNG under a JPEG name is still read by its content
    ResizeSettings s = settings(ResizePreset::Custom, ImageFormat::Jpeg);
    // "a b" gives only a width, so its height follows the source's proportions: 600 × 80 / 800 =
    // 60. "broken" has a zero width and is refused. Scales are relative to the largest one, 2.0,
    // which keeps the full 800 x 600, so 0.5 gives 400 x 300.
    s.customSizes = {customSize("a b", 80, none), customSize("broken", 0, 10), customSize("large", none, none, 2.0),
                     customSize("small", none, none, 0.5)};
    // process throws after the other sizes are written, so the check on the written files below
    // runs whichever branch is taken.
    try {
        service.process(in("photo.jpg"), s);
        ADD_FAILURE() << "a set without its broken size was reported as made";
    } catch (const ResizeError& error) {
        EXPECT_EQ(error.kind(), ResizeError::Case::SizesNotMade);
        // The refused size's name must appear in the message, so the user can tell which row
        // failed.
        EXPECT_TRUE(error.message().contains("broken")) << error.message().toStdString();
    }
    EXPECT_EQ(readImage(outPath("photo-custom/photo_a b.jpeg")).size(), QSize(80, 60));
    EXPECT_EQ(readImage(outPath("photo-custom/photo_large.jpeg")).size(), QSize(800, 600));
    EXPECT_EQ(readImage(outPath("photo-custom/photo_small.jpeg")).size(), QSize(400, 300));
    // Exactly three files: nothing is written for the refused size, and no temporary file is left
    // beside the three outputs.
    EXPECT_EQ(filesBelow(out.path()).size(), 3);
}

// A Custom preset with no sizes at all is refused before any set folder is made.
TEST_F(ResizeServiceTest, EmptyCustomListFailsBeforeCreatingAnything) {
    writePng(in("photo.png"), {10, 10}, Qt::red);
    try {
        service.process(in("photo.png"), settings(ResizePreset::Custom));
        FAIL() << "expected invalid size";
    } catch (const ResizeError& error) {
        EXPECT_EQ(error.kind(), ResizeError::Case::InvalidSize);
        // The message must be the localized text for that key, compared whole.
        EXPECT_EQ(error.message(), kv::L("resize_error_invalid_size"));
    }
    // The output folder stays empty, so the check runs before anything is created there.
    EXPECT_TRUE(kv::test::folderEntries(out.path()).isEmpty());
}

// A job that could write nothing is a failure carrying the first size's error, not an empty success.
TEST_F(ResizeServiceTest, NothingWrittenIsAFailure) {
    // Text under a PNG name must fail reading, whatever the extension claims.
    kv::test::writeFile(in("notes.png"), "not an image at all\n");
    writePng(in("photo.png"), {50, 50}, Qt::red);
    ResizeSettings allBad = settings(ResizePreset::Custom);
    // ".." is refused as a name and 20000 pixels is refused as a width, so no size of this job can
    // be written at all.
    allBad.customSizes = {customSize("..", 10, 10), customSize("wide", 20000, 10)};
    const struct {
        const char* what;
        QString source;
        ResizeSettings settings;
        ResizeError::Case expected;
    } cases[] = {
        {"unreadable, icon set", in("notes.png"), settings(ResizePreset::IosAppIcon),
         ResizeError::Case::CannotReadImage},
        {"unreadable, Android", in("notes.png"), settings(ResizePreset::AndroidDrawable),
         ResizeError::Case::CannotReadImage},
        {"unreadable, responsive", in("notes.png"), settings(ResizePreset::WebResponsive),
         ResizeError::Case::CannotReadImage},
        {"missing file", in("gone.png"), settings(ResizePreset::MacosAppIcon), ResizeError::Case::CannotReadImage},
        {"every size refused", in("photo.png"), allBad, ResizeError::Case::InvalidSize},
    };
    // Every case reuses the same output folder, so a set folder left behind by any case would also
    // make the later cases fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            service.process(c.source, c.settings);
            ADD_FAILURE() << "expected a failure";
        } catch (const ResizeError& error) {
            EXPECT_EQ(error.kind(), c.expected);
        }
        // Checked after the failure: a set folder created and then abandoned would count as left
        // behind.
        EXPECT_TRUE(kv::test::folderEntries(out.path()).isEmpty()) << "no set folder is left behind";
    }
}

// Output folders that do not exist yet are created, nested levels included, before the set folder
// inside them.
TEST_F(ResizeServiceTest, MissingOutputFoldersAreCreated) {
    writePng(in("photo.png"), {10, 10}, Qt::red);
    ResizeSettings s = settings(ResizePreset::WebResponsive);
    s.outputFolder = out.filePath("missing/deeper");
    EXPECT_EQ(*service.process(in("photo.png"), s).outputPaths,
              (QStringList{out.filePath("missing/deeper/photo-responsive/photo1x.png"),
                           out.filePath("missing/deeper/photo-responsive/photo2x.png"),
                           out.filePath("missing/deeper/photo-responsive/photo3x.png")}));
}

// One expected icon: its file name, its side in pixels, and the point size and scale texts
// expected in the set's Contents.json.
struct IconRow {
    const char* file;
    int pixels;
    const char* size;
    const char* scale;
};

// Checks an icon set file by file: the job's result, each PNG's real format and size, and "Contents.json"
// parsed back (entry order, members, value types, "info"). `platform` is absent for macOS sets.
void expectIconSet(const QString& set, const kv::ResizeResult& result, const std::vector<IconRow>& rows,
                   const char* idiom, const char* platform, QRgb centre) {
    // Expected paths are built in row order, so the result's order must match the order of the
    // catalogue entries exactly.
    QStringList paths;
    for (const IconRow& row : rows)
        paths << set + "/" + row.file;
    ASSERT_TRUE(result.outputPaths);
    EXPECT_EQ(*result.outputPaths, paths);

    const QJsonDocument doc = QJsonDocument::fromJson(kv::test::readFile(set + "/Contents.json"));
    ASSERT_TRUE(doc.isObject());
    const QJsonArray images = doc.object().value("images").toArray();
    ASSERT_EQ(images.size(), qsizetype(rows.size()));
    // QJsonObject::keys returns its keys in sorted order, so the expected list is sorted before it
    // is compared; "platform" is expected only when one is given.
    QStringList keys{"filename", "idiom", "scale", "size"};
    if (platform)
        keys << "platform";
    keys.sort();
    for (int i = 0; i < images.size(); ++i) {
        const IconRow& row = rows[std::size_t(i)];
        SCOPED_TRACE(row.file);
        const QJsonObject entry = images[i].toObject();
        EXPECT_EQ(entry.keys(), keys);
        // Every member, scale and size included, must be a JSON string, never a number.
        for (const QString& key : entry.keys())
            EXPECT_TRUE(entry.value(key).isString()) << key.toStdString();
        EXPECT_EQ(entry.value("filename").toString(), QString(row.file));
        EXPECT_EQ(entry.value("idiom").toString(), QString(idiom));
        if (platform) {
            EXPECT_EQ(entry.value("platform").toString(), QString(platform));
        }
        EXPECT_EQ(entry.value("size").toString(), QString(row.size));
        EXPECT_EQ(entry.value("scale").toString(), QString(row.scale));
        QImageReader reader(set + "/" + row.file);
        // QImageReader::format reports the format found in the content, so a PNG stored under a
        // PNG name is told apart from JPEG data under that name.
        EXPECT_EQ(reader.format(), QByteArray("png")) << "icon sets hold PNG data whatever the chosen format";
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), QSize(row.pixels, row.pixels));
        // The centre pixel must carry the source colour exactly, as PNG is lossless.
        EXPECT_EQ(image.pixel(row.pixels / 2, row.pixels / 2), centre);
    }
    const QJsonObject info = doc.object().value("info").toObject();
    EXPECT_EQ(info.value("author"), QJsonValue("xcode"));
    // The catalogue version must be the number 1, not the text "1".
    EXPECT_TRUE(info.value("version").isDouble()) << "a number, not a text";
    EXPECT_EQ(info.value("version").toInt(), 1);
}

// The source is only 64 pixels across, so the larger icons, up to 1024, are enlarged from it;
// asking for JPEG does not change the PNG files of an icon set.
TEST_F(ResizeServiceTest, IosIconSetFileByFile) {
    writePng(in("Logo.png"), {64, 64}, Qt::red);
    const QString theirs = outPath("Logo-AppIcon.appiconset");
    QDir().mkpath(theirs);
    // A folder with the set's natural name already exists, so the job must choose the next free
    // name, "Logo 2-AppIcon.appiconset", and leave this one alone.
    writePng(theirs + "/stale.png", {4, 4}, Qt::blue); // a set left by someone else: untouched
    const QString set = outPath("Logo 2-AppIcon.appiconset");
    const kv::ResizeResult result =
        service.process(in("Logo.png"), settings(ResizePreset::IosAppIcon, ImageFormat::Jpeg));
    expectIconSet(set, result,
                  {
                      {"AppIcon-20pt@2x.png", 40, "20x20", "2x"},
                      {"AppIcon-20pt@3x.png", 60, "20x20", "3x"},
                      {"AppIcon-29pt@2x.png", 58, "29x29", "2x"},
                      {"AppIcon-29pt@3x.png", 87, "29x29", "3x"},
                      {"AppIcon-40pt@2x.png", 80, "40x40", "2x"},
                      {"AppIcon-40pt@3x.png", 120, "40x40", "3x"},
                      {"AppIcon-60pt@2x.png", 120, "60x60", "2x"},
                      {"AppIcon-60pt@3x.png", 180, "60x60", "3x"},
                      {"AppIcon-1024pt.png", 1024, "1024x1024", "1x"},
                  },
                  "universal", "ios", qRgb(255, 0, 0));
    EXPECT_EQ(kv::test::folderEntries(theirs), QStringList{"stale.png"});
}

// An SVG source drawn for a macOS set gives "mac" entries with no platform member, and each icon
// is checked for blue at its centre.
TEST_F(ResizeServiceTest, MacIconSetFromSvg) {
    writeSvg(in("app.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">
        <rect width="32" height="32" fill="#00f"/></svg>)");
    const kv::ResizeResult result = service.process(in("app.svg"), settings(ResizePreset::MacosAppIcon));
    expectIconSet(outPath("app-MacAppIcon.appiconset"), result,
                  {
                      {"icon_16x16.png", 16, "16x16", "1x"},
                      {"icon_16x16@2x.png", 32, "16x16", "2x"},
                      {"icon_32x32.png", 32, "32x32", "1x"},
                      {"icon_32x32@2x.png", 64, "32x32", "2x"},
                      {"icon_128x128.png", 128, "128x128", "1x"},
                      {"icon_128x128@2x.png", 256, "128x128", "2x"},
                      {"icon_256x256.png", 256, "256x256", "1x"},
                      {"icon_256x256@2x.png", 512, "256x256", "2x"},
                      {"icon_512x512.png", 512, "512x512", "1x"},
                      {"icon_512x512@2x.png", 1024, "512x512", "2x"},
                  },
                  "mac", nullptr, qRgb(0, 0, 255));
}

TEST_F(ResizeServiceTest, AndroidDensityFolders) {
    writeBanded(in("logo.png"));
    // Fill with a square canvas crops the 2:1 banded source to its middle 500 x 500, which is all
    // red.
    ResizeSettings icon = settings(ResizePreset::AndroidAppIcon, ImageFormat::WebP);
    icon.resizeMode = ResizeMode::Fill;
    const kv::ResizeResult icons = service.process(in("logo.png"), icon);
    const QStringList densities{"mdpi", "hdpi", "xhdpi", "xxhdpi", "xxxhdpi"};
    // Launcher sides per density: 48, 72, 96, 144 and 192 pixels, in the same order as densities.
    const int sides[] = {48, 72, 96, 144, 192};
    QStringList expected;
    for (const QString& d : densities)
        expected << outPath("logo-app-icon/mipmap-" + d + "/ic_launcher.webp");
    EXPECT_EQ(*icons.outputPaths, expected);
    for (int i = 0; i < 5; ++i) {
        const QImage image = readImage(expected[i]);
        ASSERT_EQ(image.size(), QSize(sides[i], sides[i]));
        // Fill shows the centre of the source: red from edge to edge.
        for (int x : {1, sides[i] / 2, sides[i] - 2}) {
            const QRgb p = image.pixel(x, sides[i] / 2);
            EXPECT_GT(qRed(p), 200);
            EXPECT_LT(qBlue(p), 60);
        }
    }

    ResizeSettings fit = settings(ResizePreset::AndroidAppIcon);
    fit.resizeMode = ResizeMode::Fit;
    // Pointing previousOutput at a file of the first run makes the job write into that same
    // "logo-app-icon" set, now as PNG, instead of opening a second set folder.
    fit.previousOutput = icons.outputPaths->first(); // the same entry again: its own set is updated
    service.process(in("logo.png"), fit);
    const QImage fitted = readImage(outPath("logo-app-icon/mipmap-mdpi/ic_launcher.png"));
    // Fit puts the 2:1 picture into 48 x 48 as 48 x 24, centred on rows 12 to 35, so row 2 is in
    // the clear bar and row 24 is inside the picture.
    EXPECT_EQ(qAlpha(fitted.pixel(24, 2)), 0) << "bars above and below stay transparent";
    EXPECT_EQ(qAlpha(fitted.pixel(24, 24)), 255);

    const kv::ResizeResult drawables =
        service.process(in("logo.png"), settings(ResizePreset::AndroidDrawable, ImageFormat::Jpeg));
    ASSERT_EQ(drawables.outputPaths->size(), 5);
    for (int i = 0; i < 5; ++i) {
        // Drawables keep the source size, 1000 x 500, at every density; only the folder name
        // changes with the density.
        EXPECT_EQ(drawables.outputPaths->at(i), outPath("logo-drawable/drawable-" + densities[i] + "/logo.jpeg"));
        EXPECT_EQ(readImage(drawables.outputPaths->at(i)).size(), QSize(1000, 500));
    }
    // Only two set folders exist, which shows the Fit run reused the app icon set rather than
    // adding a third folder.
    EXPECT_EQ(kv::test::folderEntries(out.path()), (QStringList{"logo-app-icon", "logo-drawable"}));
}

// JPEG has no alpha, so a fully clear source comes out over a background: near white when none is
// set, and the chosen colour when one is.
TEST_F(ResizeServiceTest, TransparentSourcesBecomeOpaqueInJpeg) {
    writePng(in("clear.png"), {40, 40}, QColor(0, 0, 0, 0));
    ResizeSettings s = settings(ResizePreset::Custom, ImageFormat::Jpeg);
    s.customSizes = {customSize("x", 20, 20)};
    service.process(in("clear.png"), s);
    QRgb p = readImage(outPath("clear-custom/clear_x.jpeg")).pixel(10, 10);
    EXPECT_GE(qRed(p), 250);
    EXPECT_GE(qGreen(p), 250);
    EXPECT_GE(qBlue(p), 250);

    s.backgroundColor = QColor(0, 128, 0);
    // The same path is given back as previousOutput, so the second run writes over the first file
    // and the colour read afterwards is the new one.
    s.previousOutput = outPath("clear-custom/clear_x.jpeg");
    service.process(in("clear.png"), s);
    p = readImage(outPath("clear-custom/clear_x.jpeg")).pixel(10, 10);
    // A tolerance of 6 allows for JPEG loss on a flat colour.
    EXPECT_NEAR(qRed(p), 0, 6);
    EXPECT_NEAR(qGreen(p), 128, 6);
    EXPECT_NEAR(qBlue(p), 0, 6);
}

// The job is told the folder it is about to create for its set, and then the folder it claimed, before anything
// is written there; given that folder back as its previous output (run again after a kill half-way through the
// set), it finishes the set in it instead of making a second one beside it.
TEST_F(ResizeServiceTest, TheClaimedSetFolderIsToldFirstAndReusedWhenGivenBack) {
    writePng(in("logo.png"), {64, 64}, Qt::blue);
    ResizeSettings s = settings(ResizePreset::IosAppIcon);
    QStringList told;
    QStringList filesWhenTold;
    // Records every note in order, along with the files already in the named folder at that
    // moment; a folder that does not exist yet yields no files.
    s.setFolderNote = [&](const QString& folder, bool claimed) {
        told << (claimed ? "claimed " : "creating ") + folder;
        filesWhenTold << filesBelow(folder);
    };
    QDir().mkpath(outPath("logo-AppIcon.appiconset")); // the user's own folder of that name: not taken
    const kv::ResizeResult first = service.process(in("logo.png"), s);
    const QString set = outPath("logo 2-AppIcon.appiconset");
    // The taken name is announced and then given up, the next free name is announced, and only
    // that second one is claimed.
    EXPECT_EQ(told, (QStringList{"creating " + outPath("logo-AppIcon.appiconset"), "creating " + set, "claimed " + set}));
    EXPECT_EQ(filesWhenTold, QStringList{}) << "told before it writes";

    // Killed half-way: one image of the set and no catalogue.
    const QStringList whole = filesBelow(set);
    // Leaves only the first output file of the set and removes the rest, Contents.json included,
    // as if the job had stopped after its first write.
    for (const QString& name : whole) {
        if (name != QFileInfo(first.outputPaths->first()).fileName()) {
            ASSERT_TRUE(QFile::remove(set + "/" + name));
        }
    }
    // Handing the set folder back as previousOutput makes the job claim it directly, with no new
    // "creating" note, and complete it in place.
    s.previousOutput = set;
    service.process(in("logo.png"), s);
    EXPECT_EQ(told.last(), "claimed " + set);
    // After the rerun the set holds exactly the files of the first complete run, no more and no
    // fewer.
    EXPECT_EQ(filesBelow(set), whole);
    EXPECT_EQ(kv::test::folderEntries(out.path()), (QStringList{"logo 2-AppIcon.appiconset", "logo-AppIcon.appiconset"}))
        << "no third set";
    EXPECT_EQ(filesBelow(outPath("logo-AppIcon.appiconset")), QStringList{}) << "the user's folder is left alone";
}

// A tiny SVG drawn at a large size stays sharp: each size is rendered, never enlarged from a small bitmap.
TEST_F(ResizeServiceTest, SvgSourcesAreRenderedAtEachSize) {
    // Black covers the left 8 units and white the right 8, so at 1024 pixels the boundary lies at
    // column 512 exactly.
    writeSvg(in("half.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">
        <rect width="8" height="16" fill="#000"/><rect x="8" width="8" height="16" fill="#fff"/></svg>)");
    ResizeSettings s = settings(ResizePreset::Custom);
    s.customSizes = {customSize("big", 1024, 1024)};
    service.process(in("half.svg"), s);
    const QImage image = readImage(outPath("half-custom/half_big.png"));
    ASSERT_EQ(image.size(), QSize(1024, 1024));
    // Top, middle and bottom rows all show a hard edge: columns 510 and 511 stay black and 512 and
    // 513 stay white, within 2 levels.
    for (int y : {0, 500, 1023}) {
        EXPECT_LE(qRed(image.pixel(510, y)), 2);
        EXPECT_LE(qRed(image.pixel(511, y)), 2);
        EXPECT_GE(qRed(image.pixel(512, y)), 253);
        EXPECT_GE(qRed(image.pixel(513, y)), 253);
    }

    // A drawing without a size counts as 1024 x 1024 points and fills the canvas.
    writeSvg(in("nosize.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
        <rect width="10" height="10" fill="#f00"/></svg>)");
    ResizeSettings w = settings(ResizePreset::Custom);
    // Only a width is given, and the drawing's square viewBox with its default 1024 x 1024 size
    // makes the height 512 too.
    w.customSizes = {customSize("w", 512, none)};
    service.process(in("nosize.svg"), w);
    EXPECT_EQ(readImage(outPath("nosize-custom/nosize_w.png")).size(), QSize(512, 512));
}

// Size names come from the user; none of them can put a file outside the set folder.
TEST_F(ResizeServiceTest, SizeNamesNeverSteerPaths) {
    writePng(in("photo.png"), {20, 20}, Qt::red);
    // Each of these names either holds a path separator, is a dot name, or carries a control
    // character (NUL, newline, tab, DEL, or the C1 code 0x85), and each must be refused.
    const QString attacks[] = {"../escape",
                               "/abs",
                               "a/b",
                               "..",
                               ".",
                               QString("nul") + QChar(0) + "x",
                               "line\nbreak",
                               "tab\there",
                               QString("del") + QChar(0x7F),
                               QString("c1") + QChar(0x85)};
    ResizeSettings s = settings(ResizePreset::Custom);
    for (const QString& name : attacks)
        s.customSizes << customSize(name, 10, 10);
    // These names are accepted: spaces, three dots and a backslash stay part of one file name
    // inside the set folder.
    s.customSizes << customSize("fine name", 10, 10) << customSize("...", 10, 10) << customSize("a\\b", 10, 10);
    // Every refused name counts as a size not made, so the whole job throws even though three
    // files are written.
    EXPECT_THROW(service.process(in("photo.png"), s), ResizeError); // the refused names are missing sizes
    EXPECT_EQ(kv::test::folderEntries(outPath("photo-custom")),
              (QStringList{"photo_....png", "photo_a\\b.png", "photo_fine name.png"}));
    EXPECT_EQ(kv::test::folderEntries(out.path()), QStringList{"photo-custom"});
    EXPECT_EQ(kv::test::folderEntries(outPath("photo-custom")).size(), 3);

    // outputURL refuses the same names on its own, by throwing, before any path is formed.
    for (const QString& name : attacks) {
        EXPECT_THROW(service.outputURL(in("photo.png"), customSize(name, 1, 1), s, std::nullopt), ResizeError)
            << name.toStdString();
    }
    // A density size whose folder climbs out of the output folder is refused in the same way as a
    // bad name.
    ImageSize folderAttack = customSize("mdpi", 10, 10);
    folderAttack.folder = "../../outside";
    ResizeSettings android = settings(ResizePreset::AndroidDrawable);
    EXPECT_THROW(service.outputURL(in("photo.png"), folderAttack, android, std::nullopt), ResizeError);
}

// Holds each job after drawing its last size until the other job has drawn its own, so that both jobs reach
// their set folder at the same moment.
class LockstepService : public kv::ImageResizeService {
public:
    // Built on the same shared WebP coder as the fixture's service, so the only change is the
    // pause added to resize.
    LockstepService() : ImageResizeService(kv::WebPCoder::shared()) {}
    using ImageResizeService::resize;
    QString resize(const kv::ResizeSource& source, const ImageSize& size, const ResizeSettings& settings,
                   const std::optional<QString>& overrideFolder) const override {
        // Draws and writes the size first, then, for the last macOS icon only, waits until the
        // other job has reached the same point.
        const QString written = ImageResizeService::resize(source, size, settings, overrideFolder);
        if (size.name == QLatin1String("MacIcon-512pt@2x"))
            m_drawn.arrive_and_wait();
        return written;
    }

private:
    // Two arrivals complete each phase, and std::barrier starts a new phase afterwards, so the
    // same barrier serves every round; each round both jobs must draw the "MacIcon-512pt@2x" size,
    // or the first to arrive waits for ever. It is mutable because resize is const.
    mutable std::barrier<> m_drawn{2};
};

// Two sources with the same base name (logo.png and logo.svg) write one set folder at the same time; the set
// that remains is one job's whole set, never a mix.
TEST_F(ResizeServiceTest, ConcurrentJobsOnOneSetFolderDoNotInterleave) {
    // The two sources sit in different folders but share the base name "logo", so both jobs aim at
    // the same set folder.
    QDir(source.path()).mkpath("a");
    QDir(source.path()).mkpath("b");
    writePng(in("a/logo.png"), {256, 256}, Qt::red);
    writeSvg(in("b/logo.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256">
        <rect width="256" height="256" fill="#00f"/></svg>)");
    const ResizeSettings s = settings(ResizePreset::MacosAppIcon);
    const QString set = outPath("logo-MacAppIcon.appiconset");
    const LockstepService lockstep;
    // The barrier needs both jobs running at once; a pool limited to one thread would leave the
    // first job waiting with no partner.
    QThreadPool pool; // two threads whatever the machine, for the two jobs in lockstep
    pool.setMaxThreadCount(2);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const LockstepService* shared = &lockstep;
        // Settings are captured by copy and the service by pointer, so both threads share one
        // LockstepService and its barrier.
        auto job = [shared, s](QString path) { return shared->process(path, s).outputPaths->size(); };
        QFuture<qsizetype> first = QtConcurrent::run(&pool, job, in("a/logo.png"));
        QFuture<qsizetype> second = QtConcurrent::run(&pool, job, in("b/logo.svg"));
        EXPECT_EQ(first.result(), 10);
        EXPECT_EQ(second.result(), 10);
        QSet<QRgb> colours;
        // A red source and a blue one: reading one colour across every PNG shows the set came
        // whole from a single job.
        for (const QString& file : filesBelow(set)) {
            if (file.endsWith(".png"))
                colours.insert(readImage(set + "/" + file).pixel(4, 4));
        }
        EXPECT_EQ(colours.size(), 1) << "files of both jobs in one set";
        EXPECT_EQ(QJsonDocument::fromJson(kv::test::readFile(set + "/Contents.json"))
                      .object()
                      .value("images")
                      .toArray()
                      .size(),
                  10);
        // Eleven files means ten icons plus Contents.json, with no temporary file left from either
        // job.
        EXPECT_EQ(filesBelow(set).size(), 11) << "no temporary file is left";
    }
}

TEST(ResizeNames, IsSvgFile) {
    QTemporaryDir dir;
    // Counting as SVG works in two ways in these checks: an ".svg" extension in any case counts
    // even for a missing or non-SVG file, and a file without an extension is judged by its SVG
    // content.
    const QByteArray svg = R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)";
    kv::test::writeFile(dir.filePath("picture.SVG"), "anything");
    kv::test::writeFile(dir.filePath("drawing"), svg);
    kv::test::writeFile(dir.filePath("drawing.txt"), svg);
    QImage(4, 4, QImage::Format_RGB32).save(dir.filePath("photo.png"), "PNG");
    EXPECT_TRUE(kv::ImageResizeService::isSVGFile(dir.filePath("picture.SVG")));
    EXPECT_TRUE(kv::ImageResizeService::isSVGFile(dir.filePath("missing.svg")));
    EXPECT_TRUE(kv::ImageResizeService::isSVGFile(dir.filePath("drawing")));
    EXPECT_FALSE(kv::ImageResizeService::isSVGFile(dir.filePath("photo.png")));
    EXPECT_FALSE(kv::ImageResizeService::isSVGFile(dir.filePath("missing")));
}

TEST(ResizeNames, IconNameFunctions) {
    using S = kv::ImageResizeService;
    const struct {
        const char* name;
        const char* iosSize;
        const char* iosScale;
        const char* macSize;
    } cases[] = {
        {"AppIcon-1024pt", "1024x1024", "1x", "16x16"}, {"AppIcon-60pt@3x", "60x60", "3x", "16x16"},
        {"AppIcon-29pt@2x", "29x29", "2x", "16x16"},    {"MacIcon-512pt@2x", "20x20", "2x", "512x512"},
        {"MacIcon-128pt", "20x20", "1x", "128x128"},    {"whatever", "20x20", "1x", "16x16"},
    };
    // Names that match no pattern fall back to "20x20" and "1x" for iOS and to "16x16" for macOS;
    // the scale is read from an "@<n>x" suffix whatever the prefix, so "MacIcon-512pt@2x" gives
    // "2x".
    for (const auto& c : cases) {
        ImageSize size;
        size.name = c.name;
        EXPECT_EQ(S::iosIconSizeString(size), QString(c.iosSize)) << c.name;
        EXPECT_EQ(S::iosIconScaleString(size), QString(c.iosScale)) << c.name;
        EXPECT_EQ(S::macIconSizeString(size), QString(c.macSize)) << c.name;
    }
    EXPECT_EQ(S::macIconFileName("16x16", "1x"), QString("icon_16x16.png"));
    EXPECT_EQ(S::macIconFileName("16x16", "2x"), QString("icon_16x16@2x.png"));
    // Any scale other than "1x" gives the "@2x" file name, "3x" included.
    EXPECT_EQ(S::macIconFileName("16x16", "3x"), QString("icon_16x16@2x.png"));
    EXPECT_EQ(S::outputFolderName(ResizePreset::IosImageSet, "logo"), QString("logo.imageset"));
    // Only the image set preset changes the folder name; for Android drawables the base name is
    // returned unchanged.
    EXPECT_EQ(S::outputFolderName(ResizePreset::AndroidDrawable, "logo"), QString("logo"));
}

TEST(ResizeNames, OutputUrls) {
    const kv::ImageResizeService service(kv::WebPCoder::shared());
    // Forms the path a size would be written to, with no override folder and under "/out"; the
    // source path "/in/logo.svg" only supplies the base name and need not exist.
    auto url = [&](ResizePreset preset, ImageFormat format, ImageSize size) {
        ResizeSettings s;
        s.preset = preset;
        s.outputFormat = format;
        s.outputFolder = "/out";
        return service.outputURL("/in/logo.svg", size, s, std::nullopt);
    };
    // Without an override folder each path sits directly under the output folder: image sets use
    // base plus size name, responsive sizes join base and size name with nothing between them, iOS
    // icons use the size name alone, drawables go into the size's folder under the base name, and
    // app icon and custom sizes use "<base>_<name>".
    ImageSize plain = customSize("@2x", none, none, 2.0);
    ImageSize dense = customSize("mdpi", none, none);
    dense.folder = "drawable-mdpi";
    EXPECT_EQ(url(ResizePreset::IosImageSet, ImageFormat::Png, plain), QString("/out/logo@2x.png"));
    EXPECT_EQ(url(ResizePreset::WebResponsive, ImageFormat::WebP, customSize("2x", none, none)),
              QString("/out/logo2x.webp"));
    EXPECT_EQ(url(ResizePreset::IosAppIcon, ImageFormat::Png, customSize("AppIcon-20pt@2x", 40, 40)),
              QString("/out/AppIcon-20pt@2x.png"));
    EXPECT_EQ(url(ResizePreset::AndroidDrawable, ImageFormat::Jpeg, dense), QString("/out/drawable-mdpi/logo.jpeg"));
    EXPECT_EQ(url(ResizePreset::AndroidAppIcon, ImageFormat::Png, customSize("mdpi", 48, 48)),
              QString("/out/logo_mdpi.png"));
    // HEIC output takes the ".heic" extension.
    EXPECT_EQ(url(ResizePreset::Custom, ImageFormat::Heic, customSize("banner", 10, 10)),
              QString("/out/logo_banner.heic"));
}

// Outputs carry no profile, so a source described by another profile arrives in sRGB rather than with its
// numbers reinterpreted.
TEST_F(ResizeServiceTest, ProfiledSourcesComeOutInSrgb) {
    QImage wide(16, 16, QImage::Format_RGB32);
    wide.fill(QColor(40, 160, 90));
    // Pixel values are tagged as Display P3, so the same numbers stand for a different colour than
    // in sRGB.
    wide.setColorSpace(QColorSpace::DisplayP3);
    ASSERT_TRUE(wide.save(in("wide.png"), "PNG"));
    const QRgb expected = wide.convertedToColorSpace(QColorSpace::SRgb).pixel(0, 0);
    // Guards the fixture itself: when the conversion changed red and green by 6 levels or less in
    // total, the comparison below could pass by chance.
    ASSERT_GT(std::abs(qGreen(expected) - 160) + std::abs(qRed(expected) - 40), 6) << "the fixture shows a shift";

    ResizeSettings s = settings(ResizePreset::Custom);
    s.customSizes = {customSize("half", 8, 8)};
    service.process(in("wide.png"), s);
    // The output pixel must match the value converted to sRGB, within 2 levels, rather than the
    // raw P3 numbers.
    const QRgb got = readImage(outPath("wide-custom/wide_half.png")).pixel(4, 4);
    EXPECT_NEAR(qRed(got), qRed(expected), 2);
    EXPECT_NEAR(qGreen(got), qGreen(expected), 2);
    EXPECT_NEAR(qBlue(got), qBlue(expected), 2);
}

namespace {

// A dark, softly graded photo-like picture without transparency.
QString writeDarkPhoto(const QString& path, QSize size) {
    // Red runs from 20 to 31 across and green from 28 to 37 down, by integer division, on a fixed
    // blue of 35, so any light line along an edge stands out against the dark mean.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(20 + x * 12 / size.width(), 28 + y * 10 / size.height(), 35));
    }
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// QRect's right and bottom are inclusive, so the loops cover the area exactly and the sum is
// divided by its pixel count.
double meanLuma(const QImage& image, QRect area) {
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            sum += qGray(image.pixel(x, y));
    }
    return sum / (area.width() * area.height());
}

} // namespace

// Truncated sides leave a fitted photo a fraction of a pixel short of its canvas; it must still cover it, so an
// opaque photo gives opaque files with no light or see-through line along an edge.
TEST_F(ResizeServiceTest, FittedOpaquePhotosCoverTheirCanvas) {
    // A 4:3 source at the 1x size of a set is 400 / 3 = 133.3 wide, truncated to 133, while 300 /
    // 3 gives exactly 100, so the fitted picture is a fraction of a pixel short of filling its
    // canvas.
    writeDarkPhoto(in("wide.png"), {400, 300});  // 4:3: 133 x 100 at 1x
    writeDarkPhoto(in("photo.png"), {300, 200}); // 3:2: 100 x 66 at 1x
    for (const QString name : {"wide", "photo"}) {
        for (const ResizePreset preset : {ResizePreset::IosImageSet, ResizePreset::WebResponsive}) {
            for (const ImageFormat format : {ImageFormat::Png, ImageFormat::Jpeg}) {
                ResizeSettings s = settings(preset, format);
                s.resizeMode = ResizeMode::Fit;
                const kv::ResizeResult result = service.process(in(name + ".png"), s);
                ASSERT_TRUE(result.outputPaths);
                ASSERT_EQ(result.outputPaths->size(), 3);
                for (const QString& path : *result.outputPaths) {
                    SCOPED_TRACE(path.toStdString());
                    const QImage image = readImage(path);
                    ASSERT_FALSE(image.isNull());
                    EXPECT_FALSE(image.hasAlphaChannel()) << "an opaque source gives an opaque file";
                    const int w = image.width();
                    const int h = image.height();
                    const struct {
                        // Each edge row or column is paired with its inner neighbour; a background
                        // or transparent seam would pull the edge's mean luma more than 3 levels
                        // away from it.
                        QRect edge, neighbour;
                    } edges[] = {{{0, 0, w, 1}, {0, 1, w, 1}},
                                 {{0, h - 1, w, 1}, {0, h - 2, w, 1}},
                                 {{0, 0, 1, h}, {1, 0, 1, h}},
                                 {{w - 1, 0, 1, h}, {w - 2, 0, 1, h}}};
                    for (const auto& e : edges)
                        EXPECT_NEAR(meanLuma(image, e.edge), meanLuma(image, e.neighbour), 3.0);
                }
            }
        }
    }
}

// A box of other proportions is never covered by stretching the picture, however few pixels it is off them:
// a 200 x 100 photo fitted into 3 x 1 is 2 x 1 in the middle, half a pixel of background on either side.
TEST_F(ResizeServiceTest, ASmallBoxOfOtherProportionsGetsBackgroundBesideThePicture) {
    // Fitting 200 x 100 into 3 x 1 scales by the smaller of 3 / 200 and 1 / 100, giving a 2 x 1
    // picture centred at x = 0.5, so the outer pixels are each half covered.
    writeDarkPhoto(in("wide.png"), {200, 100});
    ResizeSettings s = settings(ResizePreset::Custom, ImageFormat::Png);
    s.resizeMode = ResizeMode::Fit;
    s.customSizes = {customSize("tiny", 3, 1)};
    const kv::ResizeResult result = service.process(in("wide.png"), s);
    ASSERT_TRUE(result.outputPaths);
    ASSERT_EQ(result.outputPaths->size(), 1);
    const QImage image = readImage(result.outputPaths->first()).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(3, 1));
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 255);
    // PNG output with no background set leaves the half-covered edge pixels at about half alpha,
    // 128 give or take 8.
    EXPECT_NEAR(qAlpha(image.pixel(0, 0)), 128, 8);
    EXPECT_NEAR(qAlpha(image.pixel(2, 0)), 128, 8);
}

// Counts the encodes of a set through the service's writing seam.
class CountingService : public kv::ImageResizeService {
public:
    CountingService() : ImageResizeService(kv::WebPCoder::shared()) {}
    // Counts each whole-image encode and then writes as the base class does, so the files stay the
    // same as without counting.
    void writeImage(const QImage& image, const QString& path, ImageFormat format, double quality,
                    const std::optional<QColor>& background) const override {
        ++encodes;
        ImageResizeService::writeImage(image, path, format, quality, background);
    }
    // mutable because writeImage is const; atomic so calls made from several threads are each
    // counted.
    mutable std::atomic<int> encodes{0};
};

// Rows of one pixel size are drawn and encoded once; each of their files gets the same bytes.
TEST_F(ResizeServiceTest, RowsOfOnePixelSizeAreEncodedOnce) {
    writeBanded(in("logo.png"));
    const struct {
        ResizePreset preset;
        int files;
        int encodes;
    } cases[] = {
        {ResizePreset::AndroidDrawable, 5, 1}, // five densities at the source's own size
        {ResizePreset::MacosAppIcon, 10, 7},   // 32, 256 and 512 pixels appear twice
        {ResizePreset::AndroidAppIcon, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.preset));
        // A new service per case, so each count starts at zero.
        const CountingService counting;
        const kv::ResizeResult result = counting.process(in("logo.png"), settings(c.preset));
        ASSERT_TRUE(result.outputPaths);
        EXPECT_EQ(result.outputPaths->size(), c.files);
        EXPECT_EQ(counting.encodes.load(), c.encodes);
        for (const QString& path : *result.outputPaths)
            EXPECT_FALSE(readImage(path).isNull()) << path.toStdString();
    }
    // The drawables of the first case remain in the shared output folder, and every density file
    // must hold the mdpi file's exact bytes.
    const QByteArray mdpi = kv::test::readFile(outPath("logo-drawable/drawable-mdpi/logo.png"));
    EXPECT_FALSE(mdpi.isEmpty());
    for (const char* density : {"hdpi", "xhdpi", "xxhdpi", "xxxhdpi"})
        EXPECT_EQ(kv::test::readFile(outPath(QString("logo-drawable/drawable-%1/logo.png").arg(density))), mdpi);
    EXPECT_EQ(readImage(outPath("logo-drawable/drawable-xxxhdpi/logo.png")).size(), QSize(1000, 500));
}

// A large JPEG is decoded at a reduced size when every drawing is small, yet sizes are still worked out from
// the whole picture and the images match those drawn from every pixel.
TEST_F(ResizeServiceTest, SmallSizesOfALargeJpegMatchThoseOfTheWholePicture) {
    QImage picture(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x / 40) % 2 ? 200 : 40, y * 255 / 1200, (x + y) * 255 / 2800));
    }
    ASSERT_TRUE(picture.save(in("big.jpg"), "JPEG", 95));
    // The decoded JPEG saved losslessly as PNG gives a second source with the same pixels that can
    // only be decoded whole.
    const QImage stored = readImage(in("big.jpg")); // the same pixels as PNG: decoded whole
    ASSERT_TRUE(stored.save(in("whole.png"), "PNG"));

    ResizeSettings s = settings(ResizePreset::Custom);
    // The refused name's scale of 8 is the largest, so scale 1.0 means 1600 / 8 = 200 by 1200 / 8
    // = 150, and a width of 120 gives 120 × 1200 / 1600 = 90; no drawing is wider than 200, an
    // eighth of the source width.
    s.customSizes = {customSize("eighth", none, none, 1.0), customSize("wide", 120, none),
                     customSize("refused/name", none, none, 8.0)}; // counts as the largest scale, drawn never
    // The refused size fails the set as a whole; the two sizes that could be made are still written.
    for (const char* source : {"big.jpg", "whole.png"}) {
        try {
            service.process(in(source), s);
            ADD_FAILURE() << source << ": a set without its refused size was reported as made";
        } catch (const ResizeError& error) {
            EXPECT_EQ(error.kind(), ResizeError::Case::SizesNotMade);
        }
    }
    const QString names[] = {"eighth", "wide"};
    const QSize expected[] = {{200, 150}, {120, 90}};
    for (int i = 0; i < 2; ++i) {
        const QImage reduced = readImage(outPath(QString("big-custom/big_%1.png").arg(names[i])))
                                   .convertToFormat(QImage::Format_RGB32);
        const QImage whole = readImage(outPath(QString("whole-custom/whole_%1.png").arg(names[i])))
                                 .convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(reduced.size(), expected[i]);
        EXPECT_EQ(whole.size(), expected[i]);
        double difference = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                const QRgb a = reduced.pixel(x, y);
                const QRgb b = whole.pixel(x, y);
                difference +=
                    std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        }
        // The mean absolute difference per channel between the reduced and whole decodes must stay
        // under 2 levels.
        EXPECT_LT(difference / (3.0 * whole.width() * whole.height()), 2.0) << i;
    }
}

namespace {

// Draws every photo it can a row at a time, or none, whatever the photo's size; counts whole-image encodes.
class OnePassService : public kv::ImageResizeService {
public:
    // Forces the service's choice of row-at-a-time drawing on or off, whatever the photo's size.
    explicit OnePassService(bool onePass) : ImageResizeService(kv::WebPCoder::shared()), m_onePass(onePass) {}
    bool drawsInOnePass(QSize) const override { return m_onePass; }
    void writeImage(const QImage& image, const QString& path, ImageFormat format, double quality,
                    const std::optional<QColor>& background) const override {
        // Only whole-image encodes pass through here, so a count of zero means every file went
        // through the row path.
        ++encodes;
        ImageResizeService::writeImage(image, path, format, quality, background);
    }
    mutable std::atomic<int> encodes{0};

private:
    bool m_onePass;
};

QByteArray photoJpeg(QSize size, bool gray, const QByteArray& exif = {}) {
    // Builds the JPEG through the shared fixture helper at quality 90, grey or YCbCr, with
    // optional EXIF data.
    kv::test::JpegFixture fixture;
    fixture.width = size.width();
    fixture.height = size.height();
    fixture.colour = gray ? kv::test::JpegColour::Gray : kv::test::JpegColour::YCbCr;
    fixture.quality = 90;
    fixture.exif = exif;
    // Detail at every scale: stripes, a ramp and a little grain.
    fixture.sample = [](int x, int y, int c) { return (x * 7 + y * 3 * (c + 1) + ((x / 5 + y / 3) % 2) * 60 + (x * y) % 13) & 255; };
    return kv::test::makeJpeg(fixture);
}

} // namespace

// A picture with transparency, as a PNG: opaque on the left, fading towards the right.
QByteArray fadingPng(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba((x * 7 + y * 3) & 255, (x * y) % 251, 90, 255 - x * 255 / size.width()));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encoded into memory so the bytes can be written under any file name later.
    image.save(&buffer, "PNG");
    return png;
}

// The same at 16 bits a sample, whose low bits show: the fine steps of alpha and colour come out of
// premultiplying before the samples are cut to 8 bits.
QByteArray fadingPng16(QSize size) {
    QImage image(size, QImage::Format_RGBA64);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor::fromRgba64(quint16(x * 811 + y * 97), quint16((x * y * 37) % 65521),
                                                         quint16(23000 + y * 101),
                                                         quint16(65535 - x * 65535 / size.width() - y % 7)));
    }
    return kv::test::pngOf(image);
}

// Drawing a photo a row at a time writes what drawing it whole writes: the same pixels in PNG, the same bytes
// in JPEG. Sizes the photo would not cover, transparent pictures and formats without a row encoder are
// gathered whole and encoded like any drawing; turned photos are drawn whole.
TEST_F(ResizeServiceTest, APhotoDrawnInOnePassMatchesTheWholeDrawing) {
    // "again" repeats the 150 x 100 of "half" under another name, so one pixel size yields two
    // files.
    const QList<ImageSize> sizes{customSize("own", std::nullopt, std::nullopt), customSize("half", 150, 100),
                                 customSize("wide", 400, 80), customSize("again", 150, 100)};
    const QList<ImageSize> inProportion{customSize("own", std::nullopt, std::nullopt), customSize("half", 150, 100),
                                        customSize("up", 450, 300)};
    const QList<ImageSize> reduced{customSize("a", 160, 120), customSize("b", 300, 200)};
    const struct {
        const char* name;
        QByteArray jpeg;
        ImageFormat format;
        ResizeMode mode;
        QList<ImageSize> sizes;
        // When true, the one-pass service must write every file of the case without a single
        // whole-image encode.
        bool onePass; // whether every canvas goes straight to its encoder
        std::optional<QColor> background = std::nullopt;
    } cases[] = {
        {"colour to PNG, fit", photoJpeg({300, 200}, false), ImageFormat::Png, ResizeMode::Fit, inProportion, true},
        {"colour to JPEG, fill", photoJpeg({301, 203}, false), ImageFormat::Jpeg, ResizeMode::Fill, sizes, true},
        {"gray to JPEG, stretch", photoJpeg({240, 90}, true), ImageFormat::Jpeg, ResizeMode::Stretch, sizes, true},
        {"gray to PNG, fill", photoJpeg({240, 90}, true), ImageFormat::Png, ResizeMode::Fill, sizes, true},
        {"large, decoded reduced", photoJpeg({1600, 1200}, false), ImageFormat::Png, ResizeMode::Fill, reduced, true},
        {"fit with bars", photoJpeg({301, 203}, false), ImageFormat::Png, ResizeMode::Fit, sizes, false},
        {"turned", photoJpeg({301, 203}, false, kv::test::exifWithOrientation(6)), ImageFormat::Png, ResizeMode::Fill,
         sizes, false},
        {"fit with bars over a colour", photoJpeg({301, 203}, false), ImageFormat::Png, ResizeMode::Fit, sizes, true,
         QColor(20, 200, 90)},
        {"to WebP", photoJpeg({301, 203}, false), ImageFormat::WebP, ResizeMode::Fill, sizes, false},
        {"PNG to PNG, fill", kv::test::pngOf(QImage::fromData(photoJpeg({301, 203}, false))), ImageFormat::Png,
         ResizeMode::Fill, sizes, true},
        {"transparent PNG to PNG", fadingPng({301, 203}), ImageFormat::Png, ResizeMode::Fill, sizes, false},
        {"transparent PNG to JPEG", fadingPng({301, 203}), ImageFormat::Jpeg, ResizeMode::Fit, sizes, true},
        {"transparent PNG over a colour", fadingPng({301, 203}), ImageFormat::Png, ResizeMode::Fit, sizes, true,
         QColor(250, 240, 10)},
        {"16-bit transparent PNG to PNG", fadingPng16({301, 203}), ImageFormat::Png, ResizeMode::Fill, sizes, false},
        {"16-bit transparent PNG to JPEG", fadingPng16({301, 203}), ImageFormat::Jpeg, ResizeMode::Fit, sizes, true},
        {"16-bit transparent PNG over a colour", fadingPng16({301, 203}), ImageFormat::Png, ResizeMode::Fit, sizes,
         true, QColor(250, 240, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is written to the same "photo.jpg" name, PNG data included, so the service
        // has to go by the content.
        kv::test::writeFile(in("photo.jpg"), c.jpeg);
        ResizeSettings s = settings(ResizePreset::Custom, c.format);
        s.resizeMode = c.mode;
        s.customSizes = c.sizes;
        s.backgroundColor = c.background;
        QStringList made[2];
        // Each mode writes into its own temporary folder, so relative paths match between the two
        // runs and can be compared.
        for (const bool onePass : {true, false}) {
            QTemporaryDir folder;
            s.outputFolder = folder.path();
            const OnePassService drawing(onePass);
            const kv::ResizeResult result = drawing.process(in("photo.jpg"), s);
            ASSERT_TRUE(result.outputPaths);
            // With one-pass drawing off, every file is a whole encode; with it on, encodes stay at
            // zero only in the cases marked onePass.
            EXPECT_EQ(drawing.encodes.load() == 0, onePass && c.onePass);
            for (const QString& path : *result.outputPaths) {
                const QString relative = QDir(folder.path()).relativeFilePath(path);
                made[onePass ? 0 : 1].append(relative);
                // JPEG and WebP files are compared byte for byte; PNG files are compared by their
                // decoded ARGB32 pixels.
                if (c.format != ImageFormat::Png) {
                    made[onePass ? 0 : 1].append(QString::fromLatin1(kv::test::readFile(path).toBase64()));
                } else {
                    const QImage image = readImage(path).convertToFormat(QImage::Format_ARGB32);
                    made[onePass ? 0 : 1].append(QString::fromLatin1(
                        QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()).toBase64()));
                }
            }
        }
        // Two entries per size: its relative path, then its bytes or its pixels.
        EXPECT_EQ(made[0].size(), 2 * s.customSizes.size());
        EXPECT_TRUE(made[0] == made[1]); // compared whole: a failure would print megabytes
    }
}

TEST_F(ResizeServiceTest, APhotoThatEndsEarlyFailsEverySizeAndWritesNothing) {
    const QByteArray whole = photoJpeg({400, 300}, false);
    // Keeps only the first three quarters of a valid JPEG, so its pixel data ends partway through
    // the picture.
    kv::test::writeFile(in("photo.jpg"), whole.left(whole.size() * 3 / 4));
    ResizeSettings s = settings(ResizePreset::WebResponsive);
    s.resizeMode = ResizeMode::Stretch;
    // Both the row path and the whole decode must report CannotReadImage and leave the output
    // folder empty.
    for (const bool onePass : {true, false}) {
        const OnePassService drawing(onePass);
        try {
            drawing.process(in("photo.jpg"), s);
            ADD_FAILURE() << "a damaged photo was resized";
        } catch (const ResizeError& error) {
            EXPECT_EQ(error.kind(), ResizeError::Case::CannotReadImage);
        }
        EXPECT_EQ(filesBelow(out.path()), QStringList());
    }
}
