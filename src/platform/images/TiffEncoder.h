// SPDX-License-Identifier: MIT
#pragma once

#include "platform/images/ImageEncoder.h"

#include <QByteArray>
#include <QImage>

#include <memory>
#include <optional>

namespace kv::images {

// A single-page TIFF. LZW (with the horizontal predictor) keeps 16-bit samples, grayscale and alpha; JPEG
// compression (quality 0-100) stores 8-bit YCbCr or grayscale and expects opaque pixels. The ICC profile is
// embedded when given. Nothing on failure.
std::optional<QByteArray> encodeTiff(const QImage& image, TiffCompression compression, int quality,
                                     const QByteArray& iccProfile);

// The same LZW file written a row at a time into a regular file open for reading and writing at `fd`, for
// pictures too large to hold whole: 8-bit rows of 1 (gray), 3 (RGB) or 4 (RGBA, straight alpha) samples a
// pixel, as encodeTiff writes such an image. The caller closes the descriptor after finish().
class TiffRowWriter {
public:
    static std::unique_ptr<TiffRowWriter> start(int fd, QSize size, int channels, const QByteArray& iccProfile);
    ~TiffRowWriter();
    TiffRowWriter(const TiffRowWriter&) = delete;
    TiffRowWriter& operator=(const TiffRowWriter&) = delete;

    bool writeRow(const uchar* row); // false once anything failed
    bool finish();                   // false unless every row and the directory were written

private:
    TiffRowWriter();
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace kv::images
