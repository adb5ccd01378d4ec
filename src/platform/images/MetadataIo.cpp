// SPDX-License-Identifier: MIT
#include "platform/images/MetadataIo.h"

#include "platform/images/JpegMetadataSegments.h"
#include "platform/images/TiffSupport.h"

#include <QVariantList>

// exiv2 0.27 hands out std::auto_ptr, deprecated since C++11 yet still provided by the standard library.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include "platform/images/MetadataLibrary.h"

#include <set>

namespace kv::images {
namespace {

// Turns one exiv2 value into a QVariant by its stored type: text with trailing NULs and
// surrounding whitespace removed, integers as qlonglong, rationals and floats as double, and any
// other type as its raw bytes. A value of more than one number becomes a list.
QVariant valueOf(const Exiv2::Exifdatum& datum) {
    const long count = datum.count();
    switch (datum.typeId()) {
    case Exiv2::asciiString:
    case Exiv2::comment: {
        QString text = QString::fromStdString(datum.toString());
        // trimmed() removes only whitespace, so NUL padding at the end of a string has to be
        // chopped first, one character at a time.
        while (text.endsWith(QChar(0)))
            text.chop(1);
        return text.trimmed();
    }
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong: {
        if (count == 1)
            return qlonglong(datum.toLong(0));
        QVariantList list;
        // Lists are cut at 64 entries: a tag holding 100 numbers yields its first 64.
        for (long i = 0; i < count && i < 64; ++i)
            list.append(qlonglong(datum.toLong(i)));
        return list;
    }
    case Exiv2::unsignedRational:
    case Exiv2::signedRational:
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble: {
        // A rational with a non-zero denominator is divided, so 72/1 gives 72.0. With a zero
        // denominator the value is read through toFloat instead of dividing by zero.
        auto number = [&](long i) {
            const Exiv2::Rational r = datum.toRational(i);
            return r.second != 0 ? double(r.first) / double(r.second) : double(datum.toFloat(i));
        };
        if (count == 1)
            return number(0);
        QVariantList list;
        for (long i = 0; i < count && i < 64; ++i)
            list.append(number(i));
        return list;
    }
    default: {
        // The bytes are copied in little-endian order, whatever order the file used.
        QByteArray raw(int(datum.size()), Qt::Uninitialized);
        datum.copy(reinterpret_cast<Exiv2::byte*>(raw.data()), Exiv2::littleEndian);
        return raw;
    }
    }
}

// Sorts each tag by its exiv2 group into the tiff, exif or gps map, and drops tags of any other
// group from the maps. The whole ExifData, every group included, is then encoded again into
// exifBlock.
ExifMetadata metadataOf(const Exiv2::ExifData& exif, Exiv2::ByteOrder order) {
    ExifMetadata metadata;
    if (exif.empty())
        return metadata;
    for (const Exiv2::Exifdatum& datum : exif) {
        const std::string group = datum.groupName();
        QVariantMap* target = group == "Image" ? &metadata.tiff
                              : group == "Photo" ? &metadata.exif
                              : group == "GPSInfo" ? &metadata.gps
                                                   : nullptr;
        if (!target)
            continue;
        const std::string name = datum.tagName();
        if (name == "ExifTag" || name == "GPSTag" || name == "InteroperabilityTag")
            continue; // pointers inside the file, not values
        target->insert(QString::fromStdString(name), valueOf(datum));
    }
    Exiv2::Blob blob;
    // An unknown byte order is encoded as little-endian, so the block can still be written.
    Exiv2::ExifParser::encode(blob, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order, exif);
    metadata.exifBlock = QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
    return metadata;
}

// Gives the text form that exiv2 parses when a tag is assigned. A double becomes an "n/d"
// rational, a list becomes its items joined by single spaces (for example {1, 2, 3} gives "1 2
// 3"), and any other value goes through toString.
std::string tagText(const QVariant& value) {
    if (value.typeId() == QMetaType::Double) {
        const Exiv2::Rational r = Exiv2::floatToRationalCast(float(value.toDouble()));
        return std::to_string(r.first) + "/" + std::to_string(r.second);
    }
    if (value.typeId() == QMetaType::QVariantList) {
        std::string text;
        for (const QVariant& item : value.toList())
            text += (text.empty() ? "" : " ") + tagText(item);
        return text;
    }
    return value.toString().toStdString();
}

// Metadata made by hand (no block): each dictionary entry becomes the tag of that name in its group.
Exiv2::ExifData exifDataFromMaps(const ExifMetadata& metadata) {
    Exiv2::ExifData exif;
    const std::pair<const char*, const QVariantMap*> groups[] = {
        {"Exif.Image.", &metadata.tiff}, {"Exif.Photo.", &metadata.exif}, {"Exif.GPSInfo.", &metadata.gps}};
    for (const auto& [prefix, map] : groups) {
        for (auto it = map->begin(); it != map->end(); ++it) {
            // Raw byte values, as valueOf gives for types it has no number or text form for, are
            // not written back.
            if (it.value().typeId() == QMetaType::QByteArray)
                continue;
            try {
                // Assigning through operator[] creates the tag. The key is built from the group
                // prefix plus the map key, for example "Exif.Photo." + "FNumber".
                exif[prefix + it.key().toStdString()] = tagText(it.value());
            } catch (const Exiv2::AnyError&) {
                // An unknown tag name or a value of the wrong kind is left out.
            }
        }
    }
    return exif;
}

// Tags that describe how a file stores its pixels (a TIFF's strips, compression, sample layout): true of the
// source only, so they never travel into another file's EXIF.
bool isLayoutTag(const Exiv2::Exifdatum& datum) {
    static const std::set<std::string> layoutTags{
        "ImageWidth", "ImageLength", "BitsPerSample", "Compression", "PhotometricInterpretation",
        "StripOffsets", "SamplesPerPixel", "RowsPerStrip", "StripByteCounts", "PlanarConfiguration",
        "Predictor", "ExtraSamples", "SampleFormat", "TileWidth", "TileLength", "TileOffsets",
        "TileByteCounts", "JPEGTables", "YCbCrCoefficients", "YCbCrSubSampling",
        "InterColorProfile", "NewSubfileType", "SubfileType", "SubIFDs", "ExifTag", "GPSTag",
        "JPEGInterchangeFormat", "JPEGInterchangeFormatLength"};
    // Only tags of the Image group count as layout tags. A name from the list found in another
    // group is kept.
    return datum.groupName() == "Image" && layoutTags.count(datum.tagName()) > 0;
}

// Reads the first value of the orientation tag. It falls back to 1 (upright) when the tag is
// absent, holds no values, or lies outside the eight valid values 1 to 8.
int orientationIn(const Exiv2::ExifData& exif) {
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation == exif.end() || orientation->count() == 0)
        return 1;
    const long value = orientation->toLong(0);
    return value >= 1 && value <= 8 ? int(value) : 1;
}

bool isBigTiff(const QByteArray& bytes) {
    // A BigTIFF header holds the version 43 (0x2B) after its byte-order mark, in the byte order
    // that mark names; a classic TIFF holds 42 there.
    return bytes.startsWith(QByteArrayView("II\x2b\0", 4)) || bytes.startsWith(QByteArrayView("MM\0\x2b", 4));
}

// A BigTIFF, which the metadata library does not read (libtiff does): the orientation and the colour profile of
// its first page, the two that change how the picture is shown.
MetadataReading readBigTiff(const QByteArray& bytes) {
    // Only the orientation and the ICC profile are filled in; the EXIF maps stay empty for a
    // BigTIFF.
    MetadataReading reading;
    MemoryTiff file(bytes);
    TIFF* tiff = file.open("rO"); // the strips' offsets are not read: no tag here needs them
    if (!tiff)
        return reading;
    const TiffLibrary& lib = libtiff();
    uint16_t orientation = 1;
    // TIFFGetField returns 1 when the tag is present. An orientation outside 1 to 8 leaves the
    // reading's default in place.
    if (lib.TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) == 1 && orientation >= 1 && orientation <= 8)
        reading.orientation = orientation;
    uint32_t length = 0;
    void* profile = nullptr;
    // The profile's memory belongs to libtiff, so it is copied into the QByteArray before
    // TIFFClose releases it.
    if (lib.TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &profile) == 1 && profile && length > 0)
        reading.iccProfile = QByteArray(static_cast<const char*>(profile), qsizetype(length));
    lib.TIFFClose(tiff);
    return reading;
}

} // namespace

// Decodes a bare TIFF-structure EXIF block, with no file around it. When the block is empty or
// exiv2 throws, the reading keeps its defaults.
MetadataReading readExifBlock(const QByteArray& exifBlock) {
    MetadataReading reading;
    if (exifBlock.isEmpty())
        return reading;
    initialiseExiv2();
    try {
        Exiv2::ExifData exif;
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(
            exif, reinterpret_cast<const Exiv2::byte*>(exifBlock.constData()), uint32_t(exifBlock.size()));
        reading.metadata = metadataOf(exif, order);
        reading.orientation = orientationIn(exif);
    } catch (const Exiv2::AnyError&) {
    } catch (const std::exception&) {
    }
    return reading;
}

// BigTIFF is checked first because exiv2 cannot open it. A JPEG gives exiv2 only its metadata
// segments, and its ICC profile is taken from those segments. Any other file goes to exiv2 whole,
// and exiv2 supplies its profile.
MetadataReading readMetadata(const QByteArray& fileBytes) {
    MetadataReading reading;
    if (fileBytes.isEmpty())
        return reading;
    if (isBigTiff(fileBytes))
        return readBigTiff(fileBytes);
    // A JPEG reaches exiv2 as the few segments its metadata is in; its ICC profile is put together here.
    const bool jpeg = startsAsJpeg(fileBytes);
    const JpegMetadataSegments segments = jpeg ? jpegMetadataSegments(fileBytes) : JpegMetadataSegments();
    if (jpeg)
        reading.iccProfile = segments.iccProfile;
    try {
        auto image = openExiv2(jpeg ? segments.header : fileBytes);
        // exiv2 could not open the bytes. For a JPEG, the reading still carries the ICC profile
        // gathered from its segments.
        if (!image.get())
            return reading;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        reading.metadata = metadataOf(exif, image->byteOrder());
        reading.orientation = orientationIn(exif);
        if (!jpeg && image->iccProfileDefined()) {
            const Exiv2::DataBuf* icc = image->iccProfile();
            reading.iccProfile = QByteArray(reinterpret_cast<const char*>(icc->pData_), qsizetype(icc->size_));
        }
    } catch (const Exiv2::AnyError&) {
        // Damaged metadata reads as none; the pixels may still be fine.
    } catch (const std::exception&) {
    }
    return reading;
}

// Builds the EXIF block for a copy of the picture already turned upright and `pixels` in size. It
// starts from the source block when there is one, keeping that block's byte order, and otherwise
// from the maps in little-endian order. Any failure gives an empty result.
QByteArray uprightExifBlock(const ExifMetadata& metadata, QSize pixels) {
    if (metadata.isEmpty())
        return {};
    initialiseExiv2();
    try {
        Exiv2::ExifData exif;
        Exiv2::ByteOrder order = Exiv2::littleEndian;
        if (!metadata.exifBlock.isEmpty()) {
            order = Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(metadata.exifBlock.constData()),
                                              uint32_t(metadata.exifBlock.size()));
            if (order == Exiv2::invalidByteOrder)
                order = Exiv2::littleEndian;
        } else {
            exif = exifDataFromMaps(metadata);
        }
        if (exif.empty())
            return {};
        // The embedded thumbnail is dropped before the layout tags are filtered out.
        Exiv2::ExifThumb(exif).erase();
        for (auto it = exif.begin(); it != exif.end();)
            it = isLayoutTag(*it) ? exif.erase(it) : std::next(it);
        // The pixels are upright now, so the orientation is always set to 1.
        exif["Exif.Image.Orientation"] = uint16_t(1);
        for (const auto& [key, value] : {std::pair{"Exif.Photo.PixelXDimension", pixels.width()},
                                         std::pair{"Exif.Photo.PixelYDimension", pixels.height()}}) {
            // Only dimension tags the source already has are updated to the new size; a block
            // without them does not gain them.
            const auto found = exif.findKey(Exiv2::ExifKey(key));
            if (found != exif.end())
                exif[key] = uint32_t(value);
        }
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, order, exif);
        return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
    } catch (const Exiv2::AnyError&) {
    } catch (const std::exception&) {
    }
    return {};
}

// Copies every non-layout tag of `exifBlock` into the EXIF of the file in `fileBytes` and returns
// the rewritten file. An empty block returns the file unchanged. A format exiv2 cannot open, or
// any exiv2 error, gives nullopt.
std::optional<QByteArray> withExifBlock(const QByteArray& fileBytes, const QByteArray& exifBlock) {
    if (exifBlock.isEmpty())
        return fileBytes;
    initialiseExiv2();
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(exifBlock.constData()),
                                  uint32_t(exifBlock.size()));
        auto image = openExiv2(fileBytes);
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        // Tags that describe the file's own pixel layout stay the file's; everything else comes from the source.
        Exiv2::ExifData& target = image->exifData();
        for (const Exiv2::Exifdatum& datum : exif) {
            if (isLayoutTag(datum))
                continue;
            // A tag in the block replaces the file's tag of the same key. Tags only the file has
            // are kept.
            target[datum.key()] = datum.value();
        }
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        // After writeMetadata the image's io holds the rewritten file, so it is read back in full
        // from its start.
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf written = io.read(long(io.size()));
        return QByteArray(reinterpret_cast<const char*>(written.pData_), qsizetype(written.size_));
    } catch (const Exiv2::AnyError&) {
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace kv::images

#pragma GCC diagnostic pop
