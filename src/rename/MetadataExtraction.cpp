// SPDX-License-Identifier: MIT
// What templates need from a file: its size and dates from the file system, and for images the pixel size and
// the capture date, read with exiv2.
#include "rename/BatchRenameService.h"

#include "platform/ContentTypes.h"
#include "platform/Log.h"

#include <QFile>
#include <QImageReader>
#include <QTimeZone>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations" // exiv2 0.27 still names std::auto_ptr
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop
#include <libheif/heif.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

namespace kv {
namespace {

void initialiseExiv2Once() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(); // must happen before readers run on several threads
#ifdef EXV_ENABLE_BMFF
        Exiv2::enableBMFF(true); // HEIC and HEIF
#endif
    });
}

struct ImageFacts {
    std::optional<int> width;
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

// The stored pixel size of the primary image of a HEIF container. exiv2 may report the size of another item
// (a tile or the coded frame), so libheif, which knows which item is primary, answers.
std::optional<QSize> heifPixelSize(const QByteArray& path) {
    heif_context* context = heif_context_alloc();
    if (!context)
        return std::nullopt;
    std::optional<QSize> size;
    heif_image_handle* handle = nullptr;
    if (heif_context_read_from_file(context, path.constData(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        int width = heif_image_handle_get_ispe_width(handle);
        int height = heif_image_handle_get_ispe_height(handle);
        if (width <= 0 || height <= 0) {
            width = heif_image_handle_get_width(handle);
            height = heif_image_handle_get_height(handle);
        }
        if (width > 0 && height > 0)
            size = QSize(width, height);
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return size;
}

bool isHeifMimeType(const std::string& mime) {
    return mime == "image/heic" || mime == "image/heif" || mime == "image/avif";
}

ImageFacts readImageFacts(const QString& path) {
    ImageFacts facts;
    initialiseExiv2Once();
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString(), false);
        if (image.get() != nullptr) {
            image->readMetadata();
            facts.width = positiveSide(image->pixelWidth());
            facts.height = positiveSide(image->pixelHeight());
            if (isHeifMimeType(image->mimeType())) {
                const auto size = heifPixelSize(QFile::encodeName(path));
                facts.width = size ? std::optional<int>(size->width()) : std::nullopt;
                facts.height = size ? std::optional<int>(size->height()) : std::nullopt;
            }
            const Exiv2::ExifData& exif = image->exifData();
            for (const char* key : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
                if (const auto text = exifText(exif, key)) {
                    if (const auto date = BatchRenameService::parseExifDate(*text)) {
                        facts.captureDate = date;
                        break;
                    }
                }
            }
        }
    } catch (const std::exception&) {
        // Not an image exiv2 knows, or a damaged one: no image values from it.
    } catch (...) {
    }
    if ((!facts.width || !facts.height) && !imageTypeOfFileContent(path).isEmpty()) {
        // Image formats exiv2 does not size (ICO, SVG, ...): the image reader's header, no pixels decoded.
        // Only for content known to be an image, so no reader guesses a size for other bytes.
        QImageReader reader(path);
        const QSize size = reader.size();
        if (size.isValid() && size.width() > 0 && size.height() > 0) {
            facts.width = size.width();
            facts.height = size.height();
        }
    }
    return facts;
}

QDateTime fromTimespec(const struct statx_timestamp& ts) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

} // namespace

std::optional<QDateTime> BatchRenameService::parseExifDate(const QString& text) {
    static const QString patterns[] = {QStringLiteral("yyyy:MM:dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                       QStringLiteral("yyyy:MM:dd")};
    for (const QString& pattern : patterns) {
        const QDateTime date = QDateTime::fromString(text, pattern);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

std::optional<ImageMetadata> BatchRenameService::extractMetadata(const QString& path) const {
    ImageMetadata metadata;
    std::optional<QDateTime> fileCreation;

    struct statx st {};
    const QByteArray nativePath = QFile::encodeName(path);
    if (::statx(AT_FDCWD, nativePath.constData(), 0, STATX_SIZE | STATX_MTIME | STATX_BTIME, &st) != 0) {
        log::typed(log::Marker::Skipped, "BatchRenameService",
                   QStringLiteral("Failed to get file attributes: ") + QString::fromLocal8Bit(std::strerror(errno)));
    } else {
        if (st.stx_mask & STATX_SIZE)
            metadata.fileSize = static_cast<std::int64_t>(st.stx_size);
        if (st.stx_mask & STATX_MTIME)
            metadata.modificationDate = fromTimespec(st.stx_mtime);
        if (st.stx_mask & STATX_BTIME) // not every file system keeps one
            fileCreation = fromTimespec(st.stx_btime);
    }

    const ImageFacts facts = readImageFacts(path);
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
