// SPDX-License-Identifier: MIT
#pragma once

#include "platform/images/ExifMetadata.h"

#include <QByteArray>
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QString>

#include <optional>

namespace kv {

enum class TiffCompression { Lzw, Jpeg };

struct EncodeOptions {
    // 0 to 1; formats without a lossy mode ignore it. Absent: the encoder's own default.
    std::optional<double> lossyQuality;
    TiffCompression tiffCompression = TiffCompression::Lzw;
    // Carried into the output when set; its orientation is written as 1 (the pixels are upright).
    std::optional<ExifMetadata> metadata;
    // Embedded where the format holds a profile.
    QByteArray iccProfile;
    // A PNG's cICP chunk (PngFacts::cicp) over the pixels' values as decoded (a narrow range widened): a HEIF
    // states its codes, and codes the values back into a narrow range, which no other format here holds (they
    // carry the profile made from them, ImageProperties::colourProfile, instead).
    QByteArray cicp;
    // Formats without alpha (JPEG, BMP) composite transparent pixels onto this colour; white when absent.
    std::optional<QColor> background;
    // A BMP of a picture with transparent pixels keeps them, in a 32-bit layout with an alpha mask, instead.
    bool keepTransparency = false;
};

// Encodes one image into the bytes of a complete file of the given content type ("public.png",
// "public.jpeg", "public.heic", "public.heif", "org.webmproject.webp", "public.tiff", "com.microsoft.bmp").
// Nothing when the type has no encoder here or encoding fails. Safe to call from many threads at once. The WebP
// and HEIF encoders let go of the image once they have taken its pixels: a caller that moves its image in
// holds it no longer than that.
std::optional<QByteArray> encodeImage(QImage image, const QString& typeIdentifier, const EncodeOptions& options);

// Whether encodeImage can write this content type.
bool canEncode(const QString& typeIdentifier);

// Why a picture of this size cannot be written as this content type, for people: more pixels on a side than
// WebP, JPEG, or HEIC and HEIF as encoded here, take. Empty when it can be.
QString whyNotEncodable(const QString& typeIdentifier, QSize size);

// Whether any pixel of the image is less than opaque (a format with an alpha channel may still have none).
bool hasTransparentPixels(const QImage& image);

// The ICC profile an encoder embeds for gray or colour pixels in `space`: `iccProfile` when given, else the
// space's own unless it is plain sRGB; empty when neither describes such pixels.
QByteArray profileToEmbed(const QColorSpace& space, bool gray, const QByteArray& iccProfile);

// The pixels for a file that states its colours by a profile or not at all (JPEG, WebP): as they are when
// `iccProfile` goes with them or they are sRGB; otherwise (a colour space the source stated another way, such
// as a PNG's gamma) turned into sRGB, which is what a file without a profile shows as in every viewer.
QImage inSrgbUnlessProfiled(QImage image, const QByteArray& iccProfile);

} // namespace kv
