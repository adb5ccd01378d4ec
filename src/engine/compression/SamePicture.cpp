// SPDX-License-Identifier: MIT
#include "engine/compression/SamePicture.h"

#include "platform/images/ImageSource.h"

#include <QHash>
#include <QImage>
#include <QRandomGenerator>

#include <array>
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
    QByteArray pngCicp;
    QImage::Format format = QImage::Format_Invalid;
    QSize uprightSize;
    QByteArray pixels; // digest

    bool sameHeaderAs(const Reading& other) const {
        return type == other.type && pixelSize == other.pixelSize && frameCount == other.frameCount
               && orientation == other.orientation && iccProfile == other.iccProfile
               && pngColourChunks == other.pngColourChunks && pngCicp == other.pngCicp;
    }
    bool operator==(const Reading& other) const {
        return sameHeaderAs(other) && format == other.format && uprightSize == other.uprightSize
               && pixels == other.pixels;
    }
};

Reading header(const ImageSource& source) {
    const ImageProperties& properties = source.properties();
    return Reading{source.typeIdentifier(), properties.pixelSize, properties.frameCount, properties.orientation,
                   properties.iccProfile, properties.pngColourChunks, properties.pngCicp, QImage::Format_Invalid,
                   {}, {}};
}

// The digest of the rows' pixels (only the bytes of the pixels, never a row's padding), under seeds drawn afresh
// for each comparison: no file can be made to meet another's digest ahead of time, and the hashing runs at the
// speed of memory, a small part of decoding.
QByteArray pixelDigest(const QImage& image, const std::array<size_t, 2>& seeds) {
    const qsizetype rowBytes = (qsizetype(image.width()) * image.depth() + 7) / 8;
    std::array<size_t, 2> digest = seeds;
    for (int y = 0; y < image.height(); ++y) {
        for (size_t& value : digest)
            value = qHashBits(image.constScanLine(y), size_t(rowBytes), value);
    }
    return QByteArray(reinterpret_cast<const char*>(digest.data()), qsizetype(sizeof digest));
}

// The reading of the file at `path`, its pixels decoded only when its header is `expected`'s (when one is given).
std::optional<Reading> read(const QString& path, const Reading* expected, const std::array<size_t, 2>& seeds) {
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
    reading->pixels = pixelDigest(*image, seeds);
    return reading;
}

} // namespace

bool readsAsSamePicture(const QString& original, const QString& copy) {
    std::array<size_t, 2> seeds{};
    QRandomGenerator::system()->fillRange(seeds.data(), seeds.size());
    const std::optional<Reading> before = read(original, nullptr, seeds);
    if (!before)
        return false;
    const std::optional<Reading> after = read(copy, &*before, seeds);
    return after && *after == *before;
}

} // namespace kv
