// SPDX-License-Identifier: MIT
// What templates need from a file: its size and dates from the file system, and for images the pixel size and
// the capture date, read with exiv2.
#include "rename/BatchRenameService.h"

#include "platform/ContentTypes.h"
#include "platform/Log.h"
#include "platform/PathBytes.h"

#include <QFile>
#include <QTimeZone>

#include "platform/images/HeifSupport.h"
#include "platform/images/ImageHeader.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/JpegMetadataSegments.h"
#include "platform/images/MetadataLibrary.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <vector>
#include <sys/stat.h>

namespace kv {
namespace {

// Larger EXIF items are not metadata a camera writes; they are left unread.
constexpr std::size_t kMaxExifBytes = std::size_t(16) << 20;

struct ImageFacts {
    std::optional<int> width;  // as the image is shown: upright
    std::optional<int> height;
    std::optional<QDateTime> captureDate;
};

std::optional<int> positiveSide(long value) {
    if (value <= 0 || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

// The text of an EXIF entry when it holds text.
std::optional<QString> exifText(const Exiv2::ExifData& exif, const char* key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end())
        return std::nullopt;
    const Exiv2::TypeId type = found->typeId();
    if (type != Exiv2::asciiString && type != Exiv2::string)
        return std::nullopt;
    QString text = QString::fromUtf8(found->toString().c_str());
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text.trimmed();
}

// The first capture date the EXIF holds: when the picture was taken, else digitised, else last written.
std::optional<QDateTime> captureDateOf(const Exiv2::ExifData& exif) {
    for (const char* key : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
        if (const auto text = exifText(exif, key))
            if (const auto date = BatchRenameService::parseExifDate(*text))
                return date;
    }
    return std::nullopt;
}

// The EXIF orientation (1-8); 1 when absent or unreadable.
int orientationOf(const Exiv2::ExifData& exif) {
    const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (found == exif.end() || found->count() == 0)
        return 1;
    const long value = found->toLong();
    return value >= 1 && value <= 8 ? int(value) : 1;
}

// Orientations 5 to 8 turn the picture by a quarter: people see it with its sides swapped.
void applyOrientation(ImageFacts& facts, int orientation) {
    if (orientation >= 5 && orientation <= 8)
        std::swap(facts.width, facts.height);
}

// The EXIF block of a HEIF item starts with four bytes giving the distance to its TIFF header; some writers
// also put "Exif\0\0" there. Returns the TIFF structure, or nothing.
QByteArray tiffStructureOf(const QByteArray& block) {
    if (block.size() < 8)
        return {};
    const quint32 offset = quint32(uchar(block[0])) << 24 | quint32(uchar(block[1])) << 16
                           | quint32(uchar(block[2])) << 8 | quint32(uchar(block[3]));
    auto isTiffHeader = [&](qsizetype at) {
        return at >= 0 && at + 4 <= block.size()
               && (block.mid(at, 4) == QByteArrayLiteral("II*\0") || block.mid(at, 4) == QByteArrayLiteral("MM\0*"));
    };
    if (offset <= quint32(block.size() - 4) && isTiffHeader(4 + qsizetype(offset)))
        return block.mid(4 + qsizetype(offset));
    // A wrong offset: look for the header just after the prefix.
    for (qsizetype at = 4; at <= std::min<qsizetype>(block.size() - 4, 16); ++at)
        if (isTiffHeader(at))
            return block.mid(at);
    return {};
}

// A HEIF file (HEIC, HEIF, AVIF) through libheif: the primary image's size as shown (libheif applies the
// file's rotation to it) and the capture date from its EXIF item, parsed by exiv2. The metadata library alone
// finds the EXIF of only some of these files.
std::optional<ImageFacts> readHeifFacts(const QByteArray& nativePath) {
    std::unique_ptr<heif_context, images::ContextDeleter> context(images::heif().heif_context_alloc());
    if (!context || images::heif().heif_context_read_from_file(context.get(), nativePath.constData(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (images::heif().heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image_handle, images::HandleDeleter> handle(rawHandle);
    ImageFacts facts;
    facts.width = positiveSide(images::heif().heif_image_handle_get_width(handle.get()));
    facts.height = positiveSide(images::heif().heif_image_handle_get_height(handle.get()));

    const int count = images::heif().heif_image_handle_get_number_of_metadata_blocks(handle.get(), "Exif");
    std::vector<heif_item_id> ids(std::size_t(std::max(count, 0)));
    if (count > 0)
        images::heif().heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), "Exif", ids.data(), count);
    for (const heif_item_id id : ids) {
        const std::size_t size = images::heif().heif_image_handle_get_metadata_size(handle.get(), id);
        if (size < 8 || size > kMaxExifBytes)
            continue;
        QByteArray block(qsizetype(size), Qt::Uninitialized);
        if (images::heif().heif_image_handle_get_metadata(handle.get(), id, block.data()).code != heif_error_Ok)
            continue;
        const QByteArray tiff = tiffStructureOf(block);
        if (tiff.isEmpty())
            continue;
        try {
            Exiv2::ExifData exif;
            Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(tiff.constData()),
                                      uint32_t(tiff.size()));
            // The EXIF orientation of a HEIF file is informational: its own rotation is already applied.
            if ((facts.captureDate = captureDateOf(exif)))
                break;
        } catch (...) {
            // A damaged EXIF item: try the next one, else no date from it.
        }
    }
    return facts;
}

bool isHeifContent(const QString& type) {
    return type == types::heic || type == types::heif || type == QLatin1String("public.avif");
}

ImageFacts readImageFacts(const QString& path, const QByteArray& nativePath) {
    ImageFacts facts;
    images::initialiseExiv2();
    const QString contentType = imageTypeOfFileContent(path);
    if (isHeifContent(contentType)) {
        if (!images::initialiseHeif())
            return facts;
        if (const auto heif = readHeifFacts(nativePath))
            return *heif;
        return facts;
    }
    int orientation = 1;
    // A JPEG reaches exiv2 as the few segments its metadata is in, however many its header holds.
    const std::optional<images::JpegMetadataSegments> jpeg =
        contentType == types::jpeg ? images::jpegMetadataSegments(path) : std::nullopt;
    try {
        auto image = jpeg ? images::openExiv2(jpeg->header) : images::openExiv2(path);
        if (image.get() != nullptr) {
            image->readMetadata();
            facts.width = positiveSide(image->pixelWidth());
            facts.height = positiveSide(image->pixelHeight());
            facts.captureDate = captureDateOf(image->exifData());
            orientation = orientationOf(image->exifData());
        }
    } catch (const std::exception&) {
        // Not an image exiv2 knows, or a damaged one: no image values from it.
    } catch (...) {
    }
    if ((!facts.width || !facts.height) && !contentType.isEmpty()) {
        // Image formats exiv2 does not size (ICO, SVG, ...) and files it gives up on: the engine's own header
        // reader, which decodes no pixels, skips the segments it does not need in one pass and refuses sizes
        // over its limits. Only for content known to be an image, so no reader guesses a size for other bytes.
        if (const std::optional<images::ImageHeader> header = images::readImageHeader(path)) {
            const QSize size = header->pixelSize;
            if (size.width() > 0 && size.height() > 0) {
                facts.width = size.width();
                facts.height = size.height();
                orientation = header->orientation;
            }
        }
    }
    applyOrientation(facts, orientation);
    return facts;
}

// A camera's clock time as written, without asking whether the local zone had it: a time inside a daylight
// saving gap ("2024:03:31 02:30:00" in Berlin) keeps its date and time at the offset in force before the gap.
QDateTime wallClockTime(const QDate& date, const QTime& time) {
    const QDateTime local(date, time);
    if (local.isValid() && local.date() == date && local.time() == time)
        return local;
    const QDateTime asUtc(date, time, Qt::UTC);
    const int offset = QTimeZone::systemTimeZone().standardTimeOffset(asUtc);
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

// None for a time that no date holds: some file systems (tmpfs) keep any 64-bit second count, far beyond the
// milliseconds a date counts in.
std::optional<QDateTime> fromTimespec(const struct statx_timestamp& ts) {
    qint64 milliseconds = 0;
    if (__builtin_mul_overflow(qint64(ts.tv_sec), qint64(1000), &milliseconds)
        || __builtin_add_overflow(milliseconds, qint64(ts.tv_nsec / 1000000), &milliseconds))
        return std::nullopt;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(milliseconds);
    return time.isValid() ? std::optional(time) : std::nullopt;
}

} // namespace

std::optional<QDateTime> BatchRenameService::parseExifDate(const QString& text) {
    // Whole text only: a date, and after one space a time of day (the date-only form has no time).
    static const std::pair<QString, QString> forms[] = {
        {QStringLiteral("yyyy:MM:dd"), QStringLiteral("HH:mm:ss")},
        {QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")},
        {QStringLiteral("yyyy:MM:dd"), QString()},
    };
    for (const auto& [datePattern, timePattern] : forms) {
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        const QString datePart = timePattern.isEmpty() ? text : text.left(space < 0 ? 0 : space);
        const QDate date = QDate::fromString(datePart, datePattern);
        if (!date.isValid())
            continue;
        if (timePattern.isEmpty())
            return wallClockTime(date, QTime(0, 0));
        const QTime time = space < 0 ? QTime() : QTime::fromString(text.mid(space + 1), timePattern);
        if (time.isValid())
            return wallClockTime(date, time);
    }
    return std::nullopt;
}

std::optional<ImageMetadata> BatchRenameService::extractMetadata(const QString& path) const {
    ImageMetadata metadata;
    std::optional<QDateTime> fileCreation;
    bool regularFile = false;

    // Size and dates of the item itself, a symbolic link included: renaming moves the link, not what it points
    // to. What the picture shows (its size, when it was taken) is read from what the link points to.
    struct statx st {};
    const QByteArray nativePath = pathBytes(path);
    if (::statx(AT_FDCWD, nativePath.constData(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &st) != 0) {
        log::typed(log::Marker::Skipped, "BatchRenameService",
                   QStringLiteral("Failed to get file attributes: ") + QString::fromLocal8Bit(std::strerror(errno)));
    } else {
        regularFile = (st.stx_mask & STATX_TYPE) && S_ISREG(st.stx_mode);
        if ((st.stx_mask & STATX_TYPE) && S_ISLNK(st.stx_mode)) {
            struct statx target {};
            regularFile = ::statx(AT_FDCWD, nativePath.constData(), 0, STATX_TYPE, &target) == 0
                          && (target.stx_mask & STATX_TYPE) && S_ISREG(target.stx_mode);
        }
        if (st.stx_mask & STATX_SIZE)
            metadata.fileSize = static_cast<std::int64_t>(st.stx_size);
        if (st.stx_mask & STATX_MTIME)
            metadata.modificationDate = fromTimespec(st.stx_mtime);
        if (st.stx_mask & STATX_BTIME) // not every file system keeps one
            fileCreation = fromTimespec(st.stx_btime);
        // A copy is born when it is made but keeps the original's modification time: a birth after the last
        // change is the copy's date, and the modification time is the closer one to when the content was made.
        if (fileCreation && metadata.modificationDate && *fileCreation > *metadata.modificationDate)
            fileCreation = metadata.modificationDate;
    }

    // Only regular files (or links to one) are opened as images: a FIFO or a device would block or never end.
    const ImageFacts facts = regularFile ? readImageFacts(path, nativePath) : ImageFacts{};
    metadata.width = facts.width;
    metadata.height = facts.height;
    metadata.orientation = orientationFor(metadata.width, metadata.height);
    if (facts.captureDate)
        metadata.creationDate = facts.captureDate;
    else if (fileCreation)
        metadata.creationDate = fileCreation;
    else
        metadata.creationDate = metadata.modificationDate;
    return metadata;
}

} // namespace kv
