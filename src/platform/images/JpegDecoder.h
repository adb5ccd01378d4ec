// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace kv::images {

// The pixel size a JPEG file's header declares; nothing when the header cannot be read.
std::optional<QSize> jpegPixelSize(const QByteArray& fileBytes);
// The same read from the file at `path`, only as far as the header goes; nothing when the file cannot be read.
std::optional<QSize> jpegFilePixelSize(const QString& path);

// How colour pixels are laid out: four bytes each (the fourth 255), or three.
enum class JpegPixels { Rgbx, Rgb };

// The stored pixels of a whole JPEG file (orientation not applied): grayscale as Format_Grayscale8, colour and
// CMYK as Format_RGBX8888 (Format_RGB888 with JpegPixels::Rgb). Nothing for a damaged or truncated file, or
// one over the decode limits. With `atLeast`, the pixels may come at 1/2, 1/4 or 1/8 of the stored size, never
// smaller than `atLeast`.
std::optional<QImage> decodeJpeg(const QByteArray& fileBytes, QSize atLeast = QSize(),
                                 JpegPixels pixels = JpegPixels::Rgbx);

// The same pixels a row at a time, top to bottom, for pictures too large to hold decoded: every row as
// RGBX8888 (grayscale as three equal channels), reduced as decodeJpeg reduces them.
class JpegRowReader {
public:
    // Nothing when the header cannot be read, the picture is over the decode limits, or its colours are CMYK
    // or YCCK (for decodeJpeg, which turns them into RGB).
    static std::unique_ptr<JpegRowReader> open(const QByteArray& fileBytes, QSize atLeast = QSize());
    ~JpegRowReader();
    JpegRowReader(const JpegRowReader&) = delete;
    JpegRowReader& operator=(const JpegRowReader&) = delete;

    QSize size() const; // of the rows handed out
    // The next row into `into` (size().width() * 4 bytes); false on damaged data and after the last row.
    bool readRow(uchar* into);

private:
    JpegRowReader();
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace kv::images
