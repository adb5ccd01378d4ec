// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ImageFormat.h"
#include "engine/ResizeTypes.h"

#include <QColor>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv {

namespace images {
class JpegRowReader;
}

// A large photo drawn at several sizes in one pass over its rows, so that neither the photo nor any output is
// ever held whole: each source row feeds every size's resampler, whose rows go straight to its encoder.
// Only what needs nothing of the whole picture takes this way: a JPEG stored upright in sRGB (or untagged),
// written as PNG or JPEG onto canvases the picture covers completely.
class StreamedSource {
public:
    // Nothing when the file is not such a photo, or `wanted` refuses its stored size (told from its header
    // before the file is read whole); `detailNeeded` as for ResizeSource::load.
    static std::optional<StreamedSource> open(const QString& path, const std::function<QSize(QSizeF)>& detailNeeded,
                                              const std::function<bool(QSize)>& wanted = {});
    StreamedSource(StreamedSource&&) noexcept;
    StreamedSource& operator=(StreamedSource&&) noexcept;
    ~StreamedSource();

    QSize fullSize() const { return m_fullSize; }       // what sizes are worked out from
    QSize decodedSize() const;                          // the rows handed out (JPEG's reduced decoding)
    static bool writes(ImageFormat format) { return format == ImageFormat::Png || format == ImageFormat::Jpeg; }

    struct Canvas {
        QSize size;
        QString file;             // written here, replacing nothing: a file of the job's own
        std::exception_ptr error; // set when this canvas could not be made
    };
    // Whether the photo placed by `mode` covers a canvas of `size` completely (nothing of the background shows).
    bool covers(QSize size, ResizeMode mode) const;
    // Draws every canvas. Throws ResizeError::CannotReadImage when the photo's rows cannot be read; a canvas
    // whose file cannot be written gets its own error and the others go on.
    void draw(std::vector<Canvas>& canvases, ResizeMode mode, ImageFormat format, double quality);

private:
    StreamedSource() = default;
    std::unique_ptr<images::JpegRowReader> m_reader;
    QSize m_fullSize;
};

} // namespace kv
