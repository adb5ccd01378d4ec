// SPDX-License-Identifier: MIT
#include "QtPrinters.h"
#include "platform/images/MetadataLibrary.h"
#include "platform/images/HeifEncoder.h"
#include "rename/BatchRenameService.h"
#include "rename/RenameTypes.h"

#include "support/ImageBytes.h"
#include "support/Patience.h"
#include "support/RareImages.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Runs a test under a fixed time zone and restores the one before.
class FixedTimeZone {
public:
    explicit FixedTimeZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~FixedTimeZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

void writeImage(const QString& path, int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

// Writes EXIF entries (key -> text) into an existing image file.
void writeExif(const QString& path, const std::vector<std::pair<const char*, const char*>>& entries) {
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    ASSERT_NE(image.get(), nullptr);
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    for (const auto& [key, text] : entries)
        exif[key] = std::string(text);
    image->setExifData(exif);
    image->writeMetadata();
}

void setModificationTime(const QString& path, const QDateTime& when) {
    const struct timeval times[2] = {{static_cast<time_t>(when.toSecsSinceEpoch()), 0},
                                     {static_cast<time_t>(when.toSecsSinceEpoch()), 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
}

QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

TEST(RenameExifDate, Patterns) {
    FixedTimeZone zone("Europe/Berlin");
    struct Case {
        const char* text;
        std::optional<qint64> utcSeconds; // expected instant, none when the text must not parse
    };
    const qint64 summer = QDateTime(QDate(2024, 6, 1), QTime(12, 30), Qt::UTC).toSecsSinceEpoch();
    const qint64 midnight = QDateTime(QDate(2024, 5, 31), QTime(22, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 winter = QDateTime(QDate(2024, 1, 15), QTime(7, 5, 9), Qt::UTC).toSecsSinceEpoch();
    const Case cases[] = {
        {"2024:06:01 14:30:00", summer},  // EXIF form, read as Berlin summer time
        {"2024-06-01 14:30:00", summer},  // second form
        {"2024:06:01", midnight},         // date only: local midnight
        {"2024:01:15 08:05:09", winter},  // winter time
        {"0000:00:00 00:00:00", std::nullopt},
        {"    :  :     :  :  ", std::nullopt},
        {"", std::nullopt},
        {"2024:06:01 14:30", std::nullopt},
        {"2024:06:01 14:30:00 extra", std::nullopt},
        {"2024-06-01", std::nullopt},
        {"2024:13:01 10:00:00", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto date = BatchRenameService::parseExifDate(QString::fromUtf8(c.text));
        ASSERT_EQ(date.has_value(), c.utcSeconds.has_value()) << c.text;
        if (date) {
            EXPECT_EQ(date->toSecsSinceEpoch(), *c.utcSeconds) << c.text;
        }
    }
}

class RenameMetadata : public ::testing::Test {
protected:
    QString at(const QString& name) const { return m_dir.path() + '/' + name; }
    QTemporaryDir m_dir;
    BatchRenameService m_service;
};

TEST_F(RenameMetadata, JpegCaptureDatesInOrder) {
    FixedTimeZone zone("America/New_York");
    const QDateTime fileTime = local(2020, 1, 2, 3, 4, 5);
    struct Case {
        std::vector<std::pair<const char*, const char*>> exif;
        QDateTime expected;
    };
    const Case cases[] = {
        {{{"Exif.Photo.DateTimeOriginal", "2024:06:01 14:30:00"},
          {"Exif.Photo.DateTimeDigitized", "2023:01:01 00:00:00"},
          {"Exif.Image.DateTime", "2022:01:01 00:00:00"}},
         local(2024, 6, 1, 14, 30)},
        {{{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"},
          {"Exif.Photo.DateTimeDigitized", "2023:02:03 04:05:06"}},
         local(2023, 2, 3, 4, 5, 6)},
        {{{"Exif.Photo.DateTimeOriginal", ""}, {"Exif.Image.DateTime", "2022:07:08 09:10:11"}},
         local(2022, 7, 8, 9, 10, 11)},
        {{{"Exif.Image.Make", "Nothing dated"}}, fileTime}, // no capture date: the file's own date
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = at(QStringLiteral("photo%1.jpg").arg(n++));
        writeImage(path, 64, 48, "JPEG");
        writeExif(path, c.exif);
        setModificationTime(path, fileTime);
        const auto metadata = m_service.extractMetadata(path);
        ASSERT_TRUE(metadata);
        ASSERT_TRUE(metadata->creationDate);
        if (c.expected == fileTime) {
            // A file system keeps a birth time or not; either it or the modification time stands in.
            EXPECT_TRUE(*metadata->creationDate == fileTime || *metadata->creationDate > fileTime);
        } else {
            EXPECT_EQ(*metadata->creationDate, c.expected) << path.toStdString();
        }
        EXPECT_EQ(metadata->modificationDate, fileTime);
        EXPECT_EQ(metadata->width, 64);
        EXPECT_EQ(metadata->height, 48);
        EXPECT_EQ(metadata->orientation, ImageOrientation::Landscape);
        EXPECT_EQ(metadata->fileSize, QFileInfo(path).size());
    }
}

TEST_F(RenameMetadata, PngWithTiffDateInTheSecondForm) {
    const QString path = at("drawing.png");
    writeImage(path, 30, 40, "PNG");
    writeExif(path, {{"Exif.Image.DateTime", "2024-06-01 14:30:00"}});
    const auto metadata = m_service.extractMetadata(path);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->creationDate, local(2024, 6, 1, 14, 30));
    EXPECT_EQ(metadata->width, 30);
    EXPECT_EQ(metadata->height, 40);
    EXPECT_EQ(metadata->orientation, ImageOrientation::Portrait);
}

TEST_F(RenameMetadata, SizesAndOrientations) {
    struct Case {
        const char* name;
        const char* format;
        int width;
        int height;
        ImageOrientation orientation;
    };
    const Case cases[] = {
        {"square.png", "PNG", 100, 100, ImageOrientation::Square},
        {"wide.jpg", "JPEG", 100, 99, ImageOrientation::Landscape},
        {"tall.bmp", "BMP", 7, 9, ImageOrientation::Portrait},
        {"icon.tiff", "TIFF", 12, 10, ImageOrientation::Landscape},
        {"sign.ico", "ICO", 24, 16, ImageOrientation::Landscape}, // sized by the image reader, not exiv2
    };
    for (const Case& c : cases) {
        writeImage(at(c.name), c.width, c.height, c.format);
        const auto metadata = m_service.extractMetadata(at(c.name));
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->width, c.width) << c.name;
        EXPECT_EQ(metadata->height, c.height) << c.name;
        EXPECT_EQ(metadata->orientation, c.orientation) << c.name;
    }
}

// exiv2 gathers an ICC profile's chunks again for each further chunk: 400,000 of them held it for 15 s. It is
// handed only the segments the metadata is in, and the photo keeps its size, orientation and capture date.
TEST_F(RenameMetadata, AHeaderOfCountlessSegmentsKeepsItsMetadata) {
    const QString plain = at("plain.jpg");
    writeImage(plain, 64, 48, "JPEG");
    writeExif(plain, {{"Exif.Photo.DateTimeOriginal", "2024:06:01 14:30:00"}, {"Exif.Image.Orientation", "6"}});
    const QString path = at("segments.jpg");
    kv::test::writeFile(path, kv::test::jpegWithManySegments(kv::test::readFile(plain), 400000));
    const qint64 before = kv::images::exiv2InputBytesOnThisThread();
    const auto metadata = m_service.extractMetadata(path);
    EXPECT_LT(kv::images::exiv2InputBytesOnThisThread() - before, QFileInfo(plain).size());
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->width, 48);
    EXPECT_EQ(metadata->height, 64);
    EXPECT_EQ(metadata->creationDate, local(2024, 6, 1, 14, 30));
}

TEST_F(RenameMetadata, NonImagesAndMissingFiles) {
    const QString text = at("notes.txt");
    kv::test::writeFile(text, "just some words\n");
    setModificationTime(text, local(2021, 5, 6, 7, 8, 9));
    const auto fromText = m_service.extractMetadata(text);
    ASSERT_TRUE(fromText);
    EXPECT_FALSE(fromText->width);
    EXPECT_FALSE(fromText->height);
    EXPECT_FALSE(fromText->orientation);
    EXPECT_EQ(fromText->fileSize, 16);
    EXPECT_EQ(fromText->modificationDate, local(2021, 5, 6, 7, 8, 9));
    EXPECT_TRUE(fromText->creationDate);

    // A damaged image (a JPEG cut short) gives no crash and no exception, only what could be read.
    const QString broken = at("broken.jpg");
    writeImage(broken, 64, 64, "JPEG");
    QFile file(broken);
    ASSERT_TRUE(file.resize(40));
    EXPECT_NO_THROW({
        const auto metadata = m_service.extractMetadata(broken);
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->fileSize, 40);
    });

    const auto missing = m_service.extractMetadata(at("nothing-here.jpg"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->fileSize, 0);
    EXPECT_FALSE(missing->creationDate);
    EXPECT_FALSE(missing->modificationDate);
    EXPECT_FALSE(missing->width);
    EXPECT_FALSE(missing->orientation);
}

// A file system such as tmpfs keeps any 64-bit count of seconds as a file's time, far more than the milliseconds
// a date counts in: such a time is no date. The file's other values are still read, the creation date falls back
// as for a file without one, and a template's placeholder for that date vanishes.
TEST_F(RenameMetadata, TimesBeyondWhatADateHoldsAreNone) {
    QTemporaryDir memory(QStringLiteral("/dev/shm/kestrovane-XXXXXX"));
    if (!memory.isValid())
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    const QString path = memory.filePath("far.txt");
    kv::test::writeFile(path, "words");
    for (const qint64 seconds : {qint64(1) << 62, -(qint64(1) << 62)}) {
        SCOPED_TRACE(seconds);
        const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        if (st.st_mtim.tv_sec != seconds)
            GTEST_SKIP() << "this tmpfs does not keep such times";
        const auto metadata = m_service.extractMetadata(path);
        ASSERT_TRUE(metadata);
        EXPECT_FALSE(metadata->modificationDate);
        EXPECT_EQ(metadata->fileSize, 5);
        kv::RenameSettings settings;
        settings.pattern = kv::RenamePattern::Template;
        EXPECT_EQ(m_service.applyTemplate("{modification_date}_{file_size}", &*metadata, settings, 0, "far", "txt"),
                  "_1KB");
    }
}

TEST_F(RenameMetadata, HeicPixelSize) {
    const QString encoder = QStandardPaths::findExecutable("heif-enc");
    if (encoder.isEmpty())
        GTEST_SKIP() << "heif-enc is not installed";
    writeImage(at("source.png"), 40, 30, "PNG");
    QProcess process;
    process.start(encoder, {"-o", at("photo.heic"), at("source.png")});
    ASSERT_TRUE(process.waitForFinished(kv::test::patienceMs));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const auto metadata = m_service.extractMetadata(at("photo.heic"));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->width, 40);
    EXPECT_EQ(metadata->height, 30);
    EXPECT_EQ(metadata->orientation, ImageOrientation::Landscape);
}

namespace {

QByteArray exifBlockWith(const std::vector<std::pair<const char*, const char*>>& entries) {
    Exiv2::ExifData exif;
    for (const auto& [key, text] : entries)
        exif[key] = std::string(text);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

} // namespace

// Camera HEICs carry the capture date in an EXIF item; it is read whichever tool wrote the file.
TEST_F(RenameMetadata, HeicCaptureDates) {
    FixedTimeZone zone("Europe/Berlin");
    const QDateTime taken = local(2023, 8, 9, 10, 11, 12);

    // Written through libheif's own interface, with the EXIF block as the platform encoder adds it.
    QImage picture(48, 32, QImage::Format_RGB888);
    picture.fill(Qt::darkGreen);
    const auto encoded = images::encodeHeif(picture, 50, images::HeifBrand::Heic, {},
                                            exifBlockWith({{"Exif.Photo.DateTimeOriginal", "2023:08:09 10:11:12"}}));
    ASSERT_TRUE(encoded);
    kv::test::writeFile(at("api.heic"), *encoded);
    setModificationTime(at("api.heic"), local(2025, 1, 1));
    const auto fromApi = m_service.extractMetadata(at("api.heic"));
    ASSERT_TRUE(fromApi);
    EXPECT_EQ(fromApi->creationDate, taken);
    EXPECT_EQ(fromApi->width, 48);
    EXPECT_EQ(fromApi->height, 32);

    // Written by heif-enc from a camera JPEG, which carries the JPEG's EXIF over.
    const QString encoder = QStandardPaths::findExecutable("heif-enc");
    if (encoder.isEmpty())
        GTEST_SKIP() << "heif-enc is not installed";
    writeImage(at("camera.jpg"), 40, 30, "JPEG");
    writeExif(at("camera.jpg"), {{"Exif.Photo.DateTimeOriginal", "2023:08:09 10:11:12"}, {"Exif.Image.Make", "Test"}});
    QProcess process;
    process.start(encoder, {"-q", "50", "-o", at("camera.heic"), at("camera.jpg")});
    ASSERT_TRUE(process.waitForFinished(kv::test::patienceMs));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    setModificationTime(at("camera.heic"), local(2025, 1, 1));
    const auto fromTool = m_service.extractMetadata(at("camera.heic"));
    ASSERT_TRUE(fromTool);
    EXPECT_EQ(fromTool->creationDate, taken);
}

// EXIF times are the camera's wall clock: one inside the hour the clocks skip still names its day and time.
TEST_F(RenameMetadata, CaptureTimeInADaylightSavingGap) {
    FixedTimeZone zone("Europe/Berlin");
    const auto date = BatchRenameService::parseExifDate(QStringLiteral("2024:03:31 02:30:00"));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->date(), QDate(2024, 3, 31));
    EXPECT_EQ(date->time(), QTime(2, 30));

    const QString path = at("night.jpg");
    writeImage(path, 20, 10, "JPEG");
    writeExif(path, {{"Exif.Photo.DateTimeOriginal", "2024:03:31 02:30:00"}});
    ImageMetadata metadata = *m_service.extractMetadata(path);
    RenameSettings settings;
    settings.pattern = RenamePattern::Template;
    settings.templateString = QStringLiteral("{creation_date}");
    FileItem item;
    item.path = path;
    EXPECT_EQ(m_service.generateNewName(item, 0, settings, &metadata), QStringLiteral("2024-03-31.jpg"));
}

// A copy is born today but keeps the original's modification time; without EXIF the older date is the one
// the content belongs to.
TEST_F(RenameMetadata, CopiedFileWithoutExifKeepsItsModificationDate) {
    const QString path = at("copy.txt");
    kv::test::writeFile(path, "copied");
    const QDateTime modified = local(2019, 4, 5, 6, 7, 8);
    setModificationTime(path, modified);
    const auto metadata = m_service.extractMetadata(path);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->creationDate, modified);
    EXPECT_EQ(metadata->modificationDate, modified);
}

// A phone photo stored sideways with an orientation tag is named by the size people see.
TEST_F(RenameMetadata, OrientationTagTurnsTheSize) {
    struct Case {
        const char* orientation;
        int width;
        int height;
        ImageOrientation shape;
    };
    const Case cases[] = {
        {"1", 40, 30, ImageOrientation::Landscape},
        {"3", 40, 30, ImageOrientation::Landscape},
        {"6", 30, 40, ImageOrientation::Portrait},
        {"8", 30, 40, ImageOrientation::Portrait},
        {"5", 30, 40, ImageOrientation::Portrait},
    };
    for (const Case& c : cases) {
        const QString path = at(QStringLiteral("turned%1.jpg").arg(c.orientation));
        writeImage(path, 40, 30, "JPEG");
        Exiv2::ExifData exif;
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        exif = image->exifData();
        exif["Exif.Image.Orientation"] = uint16_t(QByteArray(c.orientation).toInt());
        image->setExifData(exif);
        image->writeMetadata();
        ImageMetadata metadata = *m_service.extractMetadata(path);
        EXPECT_EQ(metadata.width, c.width) << c.orientation;
        EXPECT_EQ(metadata.height, c.height) << c.orientation;
        EXPECT_EQ(metadata.orientation, c.shape) << c.orientation;
        RenameSettings settings;
        settings.pattern = RenamePattern::Template;
        settings.templateString = QStringLiteral("{dimensions}");
        FileItem item;
        item.path = path;
        EXPECT_EQ(m_service.generateNewName(item, 0, settings, &metadata),
                  QStringLiteral("%1x%2.jpg").arg(c.width).arg(c.height));
    }
}

// A TIFF's orientation turns its size, in a BigTIFF (which the metadata library does not read) as in a classic one.
TEST_F(RenameMetadata, ATiffsOrientationTurnsItsSizeClassicOrBig) {
    QImage picture(96, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const bool big : {false, true}) {
        const QString path = at(big ? QStringLiteral("big.tif") : QStringLiteral("classic.tif"));
        test::writeFile(path, test::rgbTiffOf(picture, 6, big));
        const std::optional<ImageMetadata> metadata = m_service.extractMetadata(path);
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->width, 64) << path.toStdString();
        EXPECT_EQ(metadata->height, 96) << path.toStdString();
        EXPECT_EQ(metadata->orientation, ImageOrientation::Portrait) << path.toStdString();
    }
}

// A symbolic link to a picture is named after the picture: its pixel size and capture date are read from what it
// points to (through links of links too). Its own size and dates are the link's, since renaming moves the link
// itself. A link to no file, or to a FIFO, which would never end, gives no picture values.
TEST_F(RenameMetadata, SymbolicLinkIsNamedAfterThePictureItPointsTo) {
    writeImage(at("target.jpg"), 64, 48, "JPEG");
    writeExif(at("target.jpg"), {{"Exif.Photo.DateTimeOriginal", "2020:01:01 00:00:00"}});
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("pipe")).constData(), 0600), 0);
    struct Case {
        const char* link;
        QByteArray pointsTo;
        bool picture;
    };
    const Case cases[] = {
        {"relative.jpg", "target.jpg", true},
        {"absolute.jpg", QFile::encodeName(at("target.jpg")), true},
        {"twice.jpg", "relative.jpg", true},
        {"dangling.jpg", "missing.jpg", false},
        {"pipe.jpg", "pipe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        ASSERT_EQ(::symlink(c.pointsTo.constData(), QFile::encodeName(at(c.link)).constData()), 0);
        const auto metadata = m_service.extractMetadata(at(c.link));
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->fileSize, c.pointsTo.size());
        EXPECT_EQ(metadata->width, c.picture ? std::optional(64) : std::nullopt);
        EXPECT_EQ(metadata->height, c.picture ? std::optional(48) : std::nullopt);
        EXPECT_EQ(metadata->creationDate == local(2020, 1, 1), c.picture);
        ASSERT_TRUE(metadata->modificationDate);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(at(c.link)).constData(), &st), 0);
        EXPECT_EQ(metadata->modificationDate->toSecsSinceEpoch(), st.st_mtim.tv_sec) << "the link's own";
        RenameSettings settings;
        settings.pattern = RenamePattern::Template;
        settings.templateString = QStringLiteral("{width}x{height}");
        FileItem item;
        item.path = at(c.link);
        EXPECT_EQ(m_service.generateNewName(item, 0, settings, &*metadata),
                  c.picture ? QStringLiteral("64x48.jpg") : QStringLiteral("x.jpg"));
    }
}
