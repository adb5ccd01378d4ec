// SPDX-License-Identifier: MIT
#include "support/ExifFixtures.h"
#include "ImageFixtures.h"

#include "platform/UserFiles.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/JpegMetadataSegments.h"
#include "platform/images/MetadataLibrary.h"
#include "support/ImageBytes.h"
#include "support/TestFiles.h"

#include <QColorSpace>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv {
namespace {

using images::jpegMetadataSegments;

QByteArray segment(uchar marker, const QByteArray& body) {
    const int length = int(body.size()) + 2;
    return QByteArray(1, char(0xFF)) + char(marker) + char(length >> 8) + char(length & 0xFF) + body;
}

QByteArray iccChunk(int sequence, int count, const QByteArray& part) {
    return segment(0xE2, QByteArray("ICC_PROFILE\0", 12) + char(sequence) + char(count) + part);
}

// The file with `segments` right after its start marker.
QByteArray withSegments(const QByteArray& jpeg, const QByteArray& segments) {
    return jpeg.left(2) + segments + jpeg.mid(2);
}

// A 64 x 32 photo with its camera, orientation and date in EXIF, as exiv2 writes them.
QByteArray taggedPhoto() {
    EncodeOptions options;
    options.lossyQuality = 0.9;
    return test::withExifTags(*encodeImage(test::makePicture(64, 32), types::jpeg, options),
                              {{"Exif.Image.Model", "KV-1"},
                               {"Exif.Image.Orientation", "6"},
                               {"Exif.Photo.DateTimeOriginal", "2023:04:05 06:07:08"}});
}

// The first segment, whole (marker and length included), whose marker passes `wanted`; empty when absent.
template <typename Wanted>
QByteArray firstSegment(const QByteArray& jpeg, Wanted wanted) {
    for (qsizetype at = 2; at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF;) {
        const qsizetype length = qsizetype(uchar(jpeg[at + 2])) << 8 | uchar(jpeg[at + 3]);
        if (wanted(uchar(jpeg[at + 1])))
            return jpeg.mid(at, 2 + length);
        at += 2 + length;
    }
    return {};
}

QByteArray exifSegment(const QByteArray& jpeg) {
    return firstSegment(jpeg, [](uchar marker) { return marker == 0xE1; });
}

QByteArray frameHeader(const QByteArray& jpeg) {
    return firstSegment(jpeg, [](uchar marker) { return marker >= 0xC0 && marker <= 0xC3; });
}

// What the metadata library is handed: the EXIF segment and the frame header of the photo, in that order,
// whatever else its header holds and in whatever order; the damaged parts of a header end the walk there.
TEST(JpegMetadataSegments, OnlyTheExifAndTheFrameReachTheMetadataLibrary) {
    const QByteArray photo = taggedPhoto();
    const QByteArray exif = exifSegment(photo);
    const QByteArray frame = frameHeader(photo);
    ASSERT_FALSE(exif.isEmpty());
    ASSERT_FALSE(frame.isEmpty());
    const QByteArray start("\xFF\xD8", 2);
    const QByteArray end("\xFF\xD9", 2);
    const QByteArray xmp = segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>");
    const QByteArray photoshop = segment(0xED, QByteArray("Photoshop 3.0\0", 14) + QByteArray(3000, 'p'));
    const QByteArray comment = segment(0xFE, "a comment");
    struct Case {
        const char* name;
        QByteArray file;
        QByteArray header;
    };
    const Case cases[] = {
        {"as written", photo, start + exif + frame + end},
        {"XMP first, other segments, fill bytes",
         withSegments(photo, xmp + photoshop + QByteArray(5, char(0xFF)) + comment), start + exif + frame + end},
        {"a second EXIF segment is not read",
         photo.left(photo.indexOf(frame)) + segment(0xE1, "Exif\0\0second") + photo.mid(photo.indexOf(frame)),
         start + exif + frame + end},
        {"bytes that are no marker after the EXIF", withSegments(photo, exif + "junk"), start + exif + end},
        {"cut inside a segment", photo.left(photo.indexOf(frame) + 5), start + exif + end},
        {"no JPEG", QByteArray("\x89PNG\r\n\x1a\n", 8) + exif, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jpegMetadataSegments(c.file).header.toHex().toStdString(), c.header.toHex().toStdString())
            << c.name;
    }
}

TEST(JpegMetadataSegments, IccProfileFromWholeChunksOnly) {
    const QByteArray profile = test::testIccProfile();
    ASSERT_GT(profile.size(), 300);
    const qsizetype third = profile.size() / 3;
    const QByteArray one = profile.left(third);
    const QByteArray two = profile.mid(third, third);
    const QByteArray three = profile.mid(2 * third);
    QByteArray cut = profile;
    cut.chop(1);
    struct Case {
        const char* name;
        QByteArray chunks;
        QByteArray profile;
    };
    const Case cases[] = {
        {"in order", iccChunk(1, 3, one) + iccChunk(2, 3, two) + iccChunk(3, 3, three), profile},
        {"in any order", iccChunk(3, 3, three) + iccChunk(1, 3, one) + iccChunk(2, 3, two), profile},
        {"one chunk", iccChunk(1, 1, profile), profile},
        {"a chunk missing", iccChunk(1, 3, one) + iccChunk(3, 3, three), {}},
        {"counts that disagree", iccChunk(1, 3, one) + iccChunk(2, 2, two) + iccChunk(3, 3, three), {}},
        {"chunk number 0", iccChunk(0, 1, profile), {}},
        {"shorter than its size field", iccChunk(1, 1, cut), {}},
        {"a chunk of the first of two, countless times", test::jpegWithManySegments(QByteArray("\xFF\xD8", 2), 1000),
         {}},
    };
    const QByteArray photo = taggedPhoto();
    for (const Case& c : cases)
        EXPECT_EQ(jpegMetadataSegments(withSegments(photo, c.chunks)).iccProfile, c.profile) << c.name;
}

// exiv2 gathers a profile's chunks again for every further chunk: 400,000 of them held it for 15 s. Read
// through the segments, the photo keeps its tags, orientation and profile, and the metadata library is handed
// the two segments it reads from.
TEST(JpegMetadataSegments, AHeaderOfCountlessSegmentsKeepsItsMetadata) {
    const QByteArray profile = test::testIccProfile();
    const QByteArray hostile = test::jpegWithManySegments(
        withSegments(taggedPhoto(), iccChunk(1, 2, profile.left(100)) + iccChunk(2, 2, profile.mid(100))), 400000);
    const qint64 before = images::exiv2InputBytesOnThisThread();
    const auto source = ImageSource::fromData(hostile);
    const qint64 handed = images::exiv2InputBytesOnThisThread() - before;
    ASSERT_TRUE(source);
    const QByteArray photo = taggedPhoto();
    EXPECT_EQ(handed, 4 + exifSegment(photo).size() + frameHeader(photo).size());
    const ImageProperties& properties = source->properties();
    EXPECT_EQ(properties.pixelSize, QSize(64, 32));
    EXPECT_EQ(properties.orientation, 6);
    EXPECT_EQ(properties.metadata.tiff.value("Model").toString(), "KV-1");
    EXPECT_EQ(properties.metadata.exif.value("DateTimeOriginal").toString(), "2023:04:05 06:07:08");
    // The first chunk of two, countless times, does not make another profile of the real one's chunks.
    EXPECT_TRUE(properties.iccProfile.isEmpty());

    const auto whole = ImageSource::fromData(withSegments(photo, iccChunk(1, 2, profile.left(100)) +
                                                                     iccChunk(2, 2, profile.mid(100))));
    ASSERT_TRUE(whole);
    EXPECT_EQ(QColorSpace::fromIccProfile(whole->properties().iccProfile), QColorSpace::fromIccProfile(profile));
    EXPECT_EQ(whole->decodeFirstImage()->colorSpace(), QColorSpace::fromIccProfile(profile));
}

// From a file, only the header is read: a large segment nobody needs and the picture data are skipped.
TEST(JpegMetadataSegments, AFileIsReadUpToItsFirstScan) {
    EncodeOptions options;
    options.lossyQuality = 1.0;
    const QByteArray big = *encodeImage(test::makePicture(1600, 1200), types::jpeg, options);
    const QByteArray photo = withSegments(test::withExifTags(big, {{"Exif.Image.Model", "KV-1"}}),
                                          segment(0xED, QByteArray(65000, 'p')));
    ASSERT_GT(photo.size(), 300000);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    test::writeFile(path, photo);

    const qint64 before = userfiles::bytesReadOnThisThread();
    const auto fromFile = jpegMetadataSegments(path);
    const qint64 read = userfiles::bytesReadOnThisThread() - before;
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->header, jpegMetadataSegments(photo).header);
    EXPECT_TRUE(fromFile->header.contains("KV-1"));
    EXPECT_LE(read, qint64(2) << 16); // two reads of 64 KiB: the start, and the rest of the header

    test::writeFile(folder.filePath(QStringLiteral("notes.jpg")), "just words");
    EXPECT_FALSE(jpegMetadataSegments(folder.filePath(QStringLiteral("notes.jpg"))));
    EXPECT_FALSE(jpegMetadataSegments(folder.filePath(QStringLiteral("missing.jpg"))));
    EXPECT_FALSE(jpegMetadataSegments(folder.path()));
}

} // namespace
} // namespace kv
