// SPDX-License-Identifier: MIT
#include "engine/compression/SamePicture.h"

#include "platform/images/ImageSource.h"

#include <QCryptographicHash>
#include <QImage>

#include <optional>

namespace kv {
namespace {

// What a file reads as: what its header says, and a digest of its decoded pixels, so that two pictures are
// compared without both being held at once.
struct Reading {
    QString type;
    QSize pixelSize;
    int frameCount = 0;
    int orientation = 0;
    QByteArray iccProfile;
    QByteArray pngColourChunks;
    QImage::Format format = QImage::Format_Invalid;
    QSize uprightSize;
    QByteArray pixels; // digest

    bool sameHeaderAs(const Reading& other) const {
        return type == other.type && pixelSize == other.pixelSize && frameCount == other.frameCount
               && orientation == other.orientation && iccProfile == other.iccProfile
               && pngColourChunks == other.pngColourChunks;
    }
    bool operator==(const Reading& other) const {
        return sameHeaderAs(other) && format == other.format && uprightSize == other.uprightSize
               && pixels == other.pixels;
    }
};

Reading header(const ImageSource& source) {
    const ImageProperties& properties = source.properties();
    return Reading{source.typeIdentifier(), properties.pixelSize, properties.frameCount, properties.orientation,
                   properties.iccProfile, properties.pngColourChunks, QImage::Format_Invalid, {}, {}};
}

// The digest of the rows' pixels: only the bytes of the pixels, never a row's padding.
QByteArray pixelDigest(const QImage& image) {
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    const qsizetype rowBytes = (qsizetype(image.width()) * image.depth() + 7) / 8;
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes));
    return hash.result();
}

// The reading of the file at `path`, its pixels decoded only when its header is `expected`'s (when one is given).
std::optional<Reading> read(const QString& path, const Reading* expected) {
    std::optional<ImageSource> source = ImageSource::open(path);
    if (!source)
        return std::nullopt;
    std::optional<Reading> reading = header(*source);
    if (expected && !reading->sameHeaderAs(*expected))
        return std::nullopt;
    const std::optional<QImage> image = source->decodeFirstImage();
    if (!image)
        return std::nullopt;
    reading->format = image->format();
    reading->uprightSize = image->size();
    reading->pixels = pixelDigest(*image);
    return reading;
}

} // namespace

bool readsAsSamePicture(const QString& original, const QString& copy) {
    const std::optional<Reading> before = read(original, nullptr);
    if (!before)
        return false;
    const std::optional<Reading> after = read(copy, &*before);
    return after && *after == *before;
}

} // namespace kv
