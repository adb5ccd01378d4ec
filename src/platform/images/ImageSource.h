// SPDX-License-Identifier: MIT
#pragma once

#include "platform/images/ExifMetadata.h"
#include "platform/images/NarrowRange.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace kv {

// What the image reader knows about a file before decoding its pixels.
struct ImageProperties {
    QSize pixelSize;         // as stored, before orientation is applied
    int orientation = 1;     // EXIF orientation 1-8 (HEIF rotation mapped onto it)
    bool hasAlpha = false;
    int frameCount = 1;      // frames of an animation, pages of a TIFF
    QByteArray iccProfile;   // empty when the file has none
    QByteArray pngColourChunks; // a PNG's gAMA and cHRM chunks when they alone state its colours (PngFacts)
    QByteArray pngCicp;      // a PNG's cICP chunk's four bytes, what its values mean (PngFacts::cicp)
    // The profile made from that chunk where it states the decoded picture's colours (PngFacts::cicpProfile)
    QByteArray pngCicpProfile;
    bool pngCicpDecides = false; // the chunk outranks every other statement of colours (PngFacts::cicpDecides)
    bool pngNarrowRange = false; // values in the narrow range, widened when decoded (PngFacts::narrowRange)
    ExifMetadata metadata;  // EXIF, TIFF and GPS dictionaries
    QString passedOver;      // parts of the file left unread as other readers leave them, for the log

    // The profile that states the decoded picture's colours, for an output in a format that carries one: made
    // from a PNG's cICP chunk where that decides them (it outranks the file's own; none for a high dynamic
    // range), else the file's own profile.
    const QByteArray& colourProfile() const { return pngCicpDecides ? pngCicpProfile : iccProfile; }
};

// An image file opened for reading, recognised by its content (a PNG named .jpg is a PNG).
// Reading is bounded: images over 268,435,456 pixels or 65535 pixels on a side are refused before their
// pixels are allocated. Safe to use from any thread; each instance belongs to one thread at a time.
class ImageSource {
public:
    // Nothing when the file cannot be read or is no image this reader knows; then `whyNot`, when given, gets
    // the reason as a sentence for people (a folder, permission denied, over the size limits, not an image...).
    // Only the first bytes of a file are read until they show a known image format.
    static std::optional<ImageSource> open(const QString& path, QString* whyNot = nullptr);
    static std::optional<ImageSource> fromData(QByteArray bytes, QString* whyNot = nullptr);

    // The reasons open() gives, for the same failures found elsewhere.
    static QString overLimitsReason(QSize pixelSize);
    static QString overLimitsReason(qint64 width, qint64 height);
    static QString damagedDataReason();
    static QString dataEndsEarlyReason();

    // Why the pixels could not be decoded: the file ends before its image does (CutShort.h), or its data is
    // damaged. The same for the file at `path`, for routes that hand the file to readers of their own.
    QString whyNotDecoded() const;
    static QString whyNotDecoded(const QString& path);

    // "public.png", "public.jpeg", "public.heic", "public.heif", "org.webmproject.webp", "public.tiff",
    // "com.microsoft.bmp", "com.microsoft.ico", "public.svg-image", "com.compuserve.gif".
    QString typeIdentifier() const;
    const ImageProperties& properties() const;

    // The first image, upright (orientation applied once), in a QImage format that keeps its precision and
    // alpha; nothing when the pixels cannot be decoded.
    std::optional<QImage> decodeFirstImage() const;
    // As above, at a reduced size where the format has one cheaply (JPEG at 1/2, 1/4 or 1/8, HEIF from a
    // thumbnail it stores), never below `atLeast` upright pixels on either side; other formats come whole.
    std::optional<QImage> decodeFirstImage(QSize atLeast) const;
    // As decodeFirstImage(), with colour pixels that have no alpha as three bytes each (Format_RGB888) where the
    // decoder makes them so directly (JPEG): the layout encoders that take packed RGB read without a copy.
    std::optional<QImage> decodeFirstImagePacked() const;
    // As decodeFirstImage() or decodeFirstImagePacked(), with a PNG's values in the narrow range as stored and no
    // colour space (ImageProperties::pngNarrowRange), for outputs that keep its cICP chunk beside them.
    std::optional<QImage> decodeFirstImage(images::NarrowRange narrow, bool packed = false) const;

    // What decoding the first image holds at its peak, for the decode budget: DecodeBudget::bytesFor its pixels,
    // and what the decoder holds besides: for a drawing the parsed document, for a 16-bit CMYK TIFF its rows of
    // samples (every sample it stores, however many).
    qint64 decodingBytes() const;

    // The file's bytes as read (empty once released), for coders that take the file itself.
    const QByteArray& fileBytes() const;

    // Lets go of the file's bytes once nothing is to be decoded any more (before a job hands the file to a
    // program, say); the properties stay. Decoding afterwards yields nothing.
    void releaseFileBytes();

    ~ImageSource();
    ImageSource(ImageSource&&) noexcept;
    ImageSource& operator=(ImageSource&&) noexcept;

private:
    struct Data;
    explicit ImageSource(std::unique_ptr<Data> data);
    std::optional<QImage> decode(QSize atLeast, bool packed,
                                 images::NarrowRange narrow = images::NarrowRange::Widened) const;
    std::optional<QImage> drawStored() const;
    std::unique_ptr<Data> d;
};

} // namespace kv
