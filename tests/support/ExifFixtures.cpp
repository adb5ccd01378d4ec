// SPDX-License-Identifier: MIT
#include "support/ExifFixtures.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations" // exiv2 0.27 hands out std::auto_ptr
#include <exiv2/exiv2.hpp>

#include <functional>

namespace kv::test {
namespace {

// operator[] creates each key's datum in an empty ExifData, and assigning the text sets its value.
Exiv2::ExifData exifDataWith(const ExifTags& tags) {
    Exiv2::ExifData exif;
    for (const auto& [key, value] : tags)
        exif[key] = value;
    return exif;
}

// The file with `change` made to its metadata by exiv2.
QByteArray rewritten(const QByteArray& file, const std::function<void(Exiv2::Image&)>& change) {
    // Opens the bytes held in memory. Nothing here catches exiv2's exceptions, unlike exifTagsOf,
    // so an unreadable file throws out to the test.
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(file.constData()), long(file.size()));
    image->readMetadata();
    change(*image);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    // Once writeMetadata has run, the io holds the rewritten file. Reading io.size() bytes from
    // offset 0 returns all of it, whatever position writing left.
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf written = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char*>(written.pData_), qsizetype(written.size_));
}

} // namespace

// readMetadata ran first, so the file's other tags stay; a named tag is added or has its value
// replaced.
QByteArray withExifTags(const QByteArray& file, const ExifTags& tags) {
    return rewritten(file, [&](Exiv2::Image& image) {
        for (const auto& [key, value] : tags)
            image.exifData()[key] = value;
    });
}

QByteArray withXmpAndComment(const QByteArray& file, const ExifTags& xmp, const std::string& comment) {
    return rewritten(file, [&](Exiv2::Image& image) {
        for (const auto& [key, value] : xmp)
            image.xmpData()[key] = value;
        // For formats without a comment the comment is skipped silently, and the XMP is still
        // written.
        if (image.supportsMetadata(Exiv2::mdComment))
            image.setComment(comment);
    });
}

QByteArray exifBlockWith(const ExifTags& tags) {
    Exiv2::Blob blob;
    // Little-endian byte order, as HandMadeTiff also writes.
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exifDataWith(tags));
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

// Any exiv2 error is swallowed and what was gathered before it is returned, so a file exiv2 cannot
// open gives an empty map. A key seen twice keeps its last value's text.
ExifTags exifTagsOf(const QByteArray& file) {
    ExifTags tags;
    try {
        auto image =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(file.constData()), long(file.size()));
        image->readMetadata();
        for (const Exiv2::Exifdatum& datum : image->exifData())
            tags[datum.key()] = datum.toString();
    } catch (const Exiv2::AnyError&) {
    }
    return tags;
}

} // namespace kv::test

#pragma GCC diagnostic pop
