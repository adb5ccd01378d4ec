// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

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
    // nothing on failure.
    std::optional<QByteArray> encode(const QImage& image, double quality, const QByteArray& iccProfile = {}) const;
};

} // namespace kv
