// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ImageFormat.h"
#include "engine/ResizeTypes.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv {

// A large photo drawn at several sizes in one pass over its rows, so that the photo is never held whole: each
// source row feeds every size's resampler. A canvas in PNG or JPEG that nothing transparent shows through goes
// straight to its encoder a row at a time; any other canvas is gathered whole (it is only as large as the
// output) and encoded afterwards like any drawing.
// Only what needs nothing of the whole picture takes this way: a JPEG or a non-interlaced PNG, stored upright,
// in sRGB (or untagged). The PNG is read straight from its file, which is never held whole either.
class StreamedSource {
public:
    // The source's rows, top to bottom, as premultiplied RGBA8888.
    class Rows {
    public:
        virtual ~Rows() = default;
        virtual QSize size() const = 0;
        virtual bool opaque() const = 0; // no pixel can be transparent
        virtual bool read(uchar* into) = 0;
    };

    // Nothing when the file is not such a photo, or `wanted` refuses its stored size (told from its header
    // before the file is read); `detailNeeded` as for ResizeSource::load.
    static std::optional<StreamedSource> open(const QString& path, const std::function<QSize(QSizeF)>& detailNeeded,
                                              const std::function<bool(QSize)>& wanted = {});
    StreamedSource(StreamedSource&&) noexcept;
    StreamedSource& operator=(StreamedSource&&) noexcept;
    ~StreamedSource();

    QSize fullSize() const { return m_fullSize; } // what sizes are worked out from
    QSize decodedSize() const;                    // the rows handed out (JPEG's reduced decoding)

    struct Canvas {
        QSize size;
        QString file;             // written here, replacing nothing: a file of the job's own
        std::exception_ptr error; // set when this canvas could not be made
        QImage gathered;          // a canvas gathered whole (ARGB32 premultiplied), for the caller to encode
                                  // into `file`; null when the canvas was written a row at a time
    };
    // Draws every canvas by the mode over the background, as ImageResizeService::drawResized draws. Throws
    // ResizeError::CannotReadImage when the photo's rows cannot be read; a canvas that cannot be made or
    // written gets its own error and the others go on.
    void draw(std::vector<Canvas>& canvases, ResizeMode mode, const std::optional<QColor>& background,
              ImageFormat format, double quality);

private:
    StreamedSource() = default;
    std::unique_ptr<Rows> m_rows;
    QString m_path; // told in the reason when its rows cannot be read
    QSize m_fullSize;
};

} // namespace kv
