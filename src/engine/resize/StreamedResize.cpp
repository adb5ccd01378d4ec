// SPDX-License-Identifier: MIT
#include "engine/resize/StreamedResize.h"

#include "engine/Errors.h"
#include "engine/resize/Resampler.h"
#include "engine/resize/ResizeGeometry.h"
#include "engine/resize/ResizeSource.h"
#include "platform/DecodeBudget.h"
#include "platform/PathBytes.h"
#include "platform/UserFiles.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/JpegDecoder.h"
#include "platform/images/JpegEncoder.h"
#include "platform/images/PngEncoder.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv {
namespace {

// One canvas being made: its file, its encoder, and the resampler feeding it (none when the canvas is the
// photo at its own size, whose rows pass straight through).
struct Output {
    StreamedSource::Canvas* canvas = nullptr;
    std::FILE* file = nullptr;
    std::unique_ptr<images::PngRowWriter> png;
    std::unique_ptr<images::JpegRowWriter> jpeg;
    std::unique_ptr<RowScaler> scaler;
    std::vector<QRgb> copy; // the pass-through row
    bool failed = false;

    void write(const QRgb* line) {
        if (failed)
            return;
        failed = !(png ? png->writeRow(line) : jpeg->writeRow(line));
    }
    // Closes the file; the canvas gets an error unless every row was written.
    void close() {
        bool written = !failed && (png ? png->finish() : jpeg->finish());
        png.reset();
        jpeg.reset();
        if (file)
            written = std::fclose(file) == 0 && written;
        file = nullptr;
        if (!written && !canvas->error)
            canvas->error = std::make_exception_ptr(ResizeError(ResizeError::Case::FailedToResize));
    }
};

} // namespace

std::optional<StreamedSource> StreamedSource::open(const QString& path,
                                                   const std::function<QSize(QSizeF)>& detailNeeded,
                                                   const std::function<bool(QSize)>& wanted) {
    // Only a JPEG this way wants is read whole here, known from its first bytes: anything else is left to the
    // other way, which reads it once.
    if (!userfiles::readHead(path, 3).startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        return std::nullopt;
    const std::optional<QSize> stored = images::jpegPixelSize(userfiles::readHead(path, qint64(1) << 18));
    if (!stored || (wanted && !wanted(*stored)))
        return std::nullopt;
    std::optional<QByteArray> bytes = userfiles::tryRead(path);
    if (!bytes)
        return std::nullopt;
    QSize full;
    QSize needed;
    {
        const std::optional<ImageSource> image = ImageSource::fromData(*bytes);
        if (!image || image->typeIdentifier() != types::jpeg)
            return std::nullopt;
        const ImageProperties& properties = image->properties();
        if (properties.orientation > 1 || properties.pixelSize.isEmpty())
            return std::nullopt;
        if (!properties.iccProfile.isEmpty()) {
            const QColorSpace space = QColorSpace::fromIccProfile(properties.iccProfile);
            if (space.isValid() && !isEffectivelySRgb(space))
                return std::nullopt; // the whole picture is brought into sRGB first
        }
        full = properties.pixelSize; // a JPEG's stored size, upright as checked above
        needed = detailNeeded ? detailNeeded(QSizeF(full)) : QSize();
    }
    StreamedSource source;
    source.m_reader = images::JpegRowReader::open(*bytes, needed);
    if (!source.m_reader)
        return std::nullopt;
    source.m_fullSize = full;
    return source;
}

StreamedSource::StreamedSource(StreamedSource&&) noexcept = default;
StreamedSource& StreamedSource::operator=(StreamedSource&&) noexcept = default;
StreamedSource::~StreamedSource() = default;

QSize StreamedSource::decodedSize() const {
    return m_reader->size();
}

bool StreamedSource::covers(QSize size, ResizeMode mode) const {
    const QSize pixels = decodedSize();
    const QRectF rect = placementRect(pixels.width(), pixels.height(), size.width(), size.height(), mode);
    return rect.left() <= 0 && rect.top() <= 0 && rect.right() >= size.width() && rect.bottom() >= size.height();
}

void StreamedSource::draw(std::vector<Canvas>& canvases, ResizeMode mode, ImageFormat format, double quality) {
    const QSize pixels = decodedSize();
    // Far less than a whole decode, but not nothing: a progressive source and every JPEG output keep their
    // coefficients (two bytes for each of about 1.5 samples a pixel) until the last row.
    const auto coefficients = [](QSize size) { return qint64(size.width()) * size.height() * 3; };
    qint64 held = coefficients(pixels);
    for (const Canvas& canvas : canvases)
        held += format == ImageFormat::Jpeg ? coefficients(canvas.size) : 0;
    const DecodeBudget::Ticket memory = DecodeBudget::shared().admit(held);
    const double lossy = std::isfinite(quality) ? std::clamp(quality / 100.0, 0.0, 1.0) : 0.9;
    const int percent = int(std::lround(lossy * 100.0));
    std::vector<Output> outputs(canvases.size());
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        Output& out = outputs[i];
        Canvas& canvas = canvases[i];
        out.canvas = &canvas;
        out.file = std::fopen(pathBytes(canvas.file).constData(), "wbe");
        if (out.file) {
            if (format == ImageFormat::Png)
                out.png = images::PngRowWriter::start(out.file, canvas.size);
            else
                out.jpeg = images::JpegRowWriter::start(out.file, canvas.size, percent);
        }
        if (!out.png && !out.jpeg) {
            out.failed = true;
            canvas.error = std::make_exception_ptr(ResizeError(ResizeError::Case::CannotCreateDestination));
            continue;
        }
        const QRectF rect = placementRect(pixels.width(), pixels.height(), canvas.size.width(), canvas.size.height(), mode);
        if (canvas.size == pixels && rect == QRectF(QPointF(0, 0), QSizeF(pixels))) {
            out.copy.resize(std::size_t(pixels.width()));
            continue;
        }
        out.scaler = std::make_unique<RowScaler>(pixels, canvas.size, rect, std::nullopt,
                                                 [&out](int, const QRgb* line) { out.write(line); });
    }

    std::vector<uchar> row(std::size_t(pixels.width()) * 4);
    bool readable = true;
    for (int y = 0; y < pixels.height(); ++y) {
        readable = m_reader->readRow(row.data());
        if (!readable)
            break;
        for (Output& out : outputs) {
            if (out.failed)
                continue;
            if (out.scaler) {
                out.scaler->push(row.data()); // opaque RGBX reads as premultiplied RGBA
                continue;
            }
            for (std::size_t x = 0; x < out.copy.size(); ++x)
                out.copy[x] = qRgb(row[x * 4], row[x * 4 + 1], row[x * 4 + 2]);
            out.write(out.copy.data());
        }
    }
    for (Output& out : outputs) {
        if (readable && out.scaler && !out.failed)
            out.scaler->finish();
        if (!readable)
            out.failed = true;
        if (out.png || out.jpeg || out.file)
            out.close();
    }
    if (!readable)
        throw ResizeError(ResizeError::Case::CannotReadImage, ImageSource::damagedDataReason());
}

} // namespace kv
