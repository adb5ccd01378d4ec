// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <memory>
#include <optional>

namespace kv::images {

// The longest side libjpeg writes (its JPEG_MAX_DIMENSION).
inline constexpr int maxJpegSide = 65500;

// A progressive, Huffman-optimised JPEG of opaque pixels (Format_RGB32, RGBX8888, RGB888 or Grayscale8) at
// quality 0-100, with the ICC profile in APP2 and the EXIF block in APP1 when given. Nothing on failure.
std::optional<QByteArray> encodeJpeg(const QImage& pixels, int quality, const QByteArray& iccProfile,
                                     const QByteArray& exifBlock);

// The same file written a row at a time into `file`, for pictures too large to hold whole: opaque rows of
// Format_RGB32 words, no profile or EXIF block. The caller closes the file after finish().
class JpegRowWriter {
public:
    static std::unique_ptr<JpegRowWriter> start(std::FILE* file, QSize size, int quality);
    ~JpegRowWriter();
    JpegRowWriter(const JpegRowWriter&) = delete;
    JpegRowWriter& operator=(const JpegRowWriter&) = delete;

    bool writeRow(const QRgb* row); // false once anything failed
    bool finish();                  // false unless every row was written and the file flushed

private:
    JpegRowWriter();
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace kv::images
