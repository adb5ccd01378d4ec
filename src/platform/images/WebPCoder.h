// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

struct WebPPicture;

namespace kv {

// The application's one WebP coder over libwebp. Stateless, so any number of threads may decode and encode
// at once without a lock.
class WebPCoder {
public:
    static const WebPCoder& shared();

    // A whole WebP file (still, or the first frame of an animation) into an image; nothing when the bytes are
    // not a WebP file libwebp can decode.
    std::optional<QImage> decode(const QByteArray& fileBytes) const;
    // An image at quality 0-1 into a complete lossy WebP file, the ICC profile in an "ICCP" chunk when given;
    // nothing on failure. The image is let go of once libwebp has taken its pixels, before the encoding: a
    // caller that moves its image in holds it no longer than that.
    std::optional<QByteArray> encode(QImage image, double quality, const QByteArray& iccProfile = {}) const;
    // The same with an EXIF block (TIFF structure, no "Exif\0\0" header) in an "EXIF" chunk when not empty.
    std::optional<QByteArray> encode(QImage image, double quality, const QByteArray& iccProfile,
                                     const QByteArray& exifBlock) const;

    // A lossy picture the caller has filled (and still owns) into a complete WebP file, with the chunks as above.
    std::optional<QByteArray> encodePicture(WebPPicture& picture, double quality, const QByteArray& iccProfile,
                                            const QByteArray& exifBlock) const;

    // The largest side a WebP image can have.
    static constexpr int maxSide = 16383;
    // Why an image of this size cannot be written as WebP, for people; empty when it can.
    static QString whyNotEncodable(QSize size);

    // The ICC profile a WebP file carries in its "ICCP" chunk; empty when none or not a WebP file.
    static QByteArray iccProfileOf(const QByteArray& fileBytes);
};

} // namespace kv
