// SPDX-License-Identifier: MIT
#include "engine/resize/StreamedResize.h"

#include "engine/Errors.h"
#include "engine/jpeg/RowPipe.h"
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
#include "platform/images/PngMetadata.h"
#include "platform/images/PngReader.h"

#include <QColorSpace>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kv {
namespace {

bool describesSRgb(const QColorSpace& space) {
    return !space.isValid() || isEffectivelySRgb(space);
}

// A JPEG's rows: opaque RGBX, which reads as premultiplied RGBA.
class JpegRows final : public StreamedSource::Rows {
public:
    explicit JpegRows(std::unique_ptr<images::JpegRowReader> reader) : m_reader(std::move(reader)) {}
    QSize size() const override { return m_reader->size(); }
    bool opaque() const override { return true; }
    bool read(uchar* into) override { return m_reader->readRow(into); }

private:
    std::unique_ptr<images::JpegRowReader> m_reader;
};

// A PNG's rows, premultiplied by the reader as Qt premultiplies a decoded image, so that both ways draw the
// same pixels.
class PngRows final : public StreamedSource::Rows {
public:
    explicit PngRows(std::unique_ptr<images::PngRowReader> reader) : m_reader(std::move(reader)) {}
    QSize size() const override { return m_reader->size(); }
    bool opaque() const override { return !m_reader->facts().hasAlpha; }
    bool read(uchar* into) override { return m_reader->readRow(into); }

private:
    std::unique_ptr<images::PngRowReader> m_reader;
};

std::unique_ptr<StreamedSource::Rows> jpegRows(const QString& path, const std::function<QSize(QSizeF)>& detailNeeded,
                                               const std::function<bool(QSize)>& wanted, QSize& full) {
    const std::optional<QSize> stored = images::jpegPixelSize(userfiles::readHead(path, qint64(1) << 18));
    if (!stored || (wanted && !wanted(*stored)))
        return nullptr;
    std::optional<QByteArray> bytes = userfiles::tryRead(path);
    if (!bytes)
        return nullptr;
    QSize needed;
    {
        const std::optional<ImageSource> image = ImageSource::fromData(*bytes);
        if (!image || image->typeIdentifier() != types::jpeg)
            return nullptr;
        const ImageProperties& properties = image->properties();
        if (properties.orientation > 1 || properties.pixelSize.isEmpty())
            return nullptr;
        if (!properties.iccProfile.isEmpty() && !describesSRgb(QColorSpace::fromIccProfile(properties.iccProfile)))
            return nullptr; // the whole picture is brought into sRGB first
        full = properties.pixelSize; // a JPEG's stored size, upright as checked above
        needed = detailNeeded ? detailNeeded(QSizeF(full)) : QSize();
    }
    std::unique_ptr<images::JpegRowReader> reader = images::JpegRowReader::open(*bytes, needed);
    return reader ? std::make_unique<JpegRows>(std::move(reader)) : nullptr;
}

std::unique_ptr<StreamedSource::Rows> pngRows(const QString& path, const std::function<bool(QSize)>& wanted,
                                              QSize& full) {
    std::unique_ptr<images::PngRowReader> reader = images::PngRowReader::open(path, images::PngRowReader::Rows::PremultipliedRgba8);
    if (!reader || (wanted && !wanted(reader->size())))
        return nullptr;
    const images::PngFacts& facts = reader->facts();
    // What the general reader would make of the file: its orientation and profile, from the chunks alone.
    const images::MetadataReading metadata = images::readPngMetadata(facts);
    const QByteArray& profile = images::colourProfileOf(facts, metadata);
    if (metadata.orientation != 1 || !describesSRgb(facts.colourSpace)
        || (!profile.isEmpty() && !describesSRgb(QColorSpace::fromIccProfile(profile))))
        return nullptr;
    full = facts.size;
    return std::make_unique<PngRows>(std::move(reader));
}

// One canvas being made: where its rows go (an encoder, or the gathered image) and the resampler feeding it
// (none when the canvas is the photo at its own size, whose rows pass straight through).
struct Output {
    StreamedSource::Canvas* canvas = nullptr;
    std::FILE* file = nullptr;
    std::unique_ptr<images::PngRowWriter> png;
    std::unique_ptr<images::JpegRowWriter> jpeg;
    std::unique_ptr<RowScaler> scaler;
    std::optional<QColor> background; // shown through a passed-through row's transparency
    bool passThrough = false;
    QImage line; // one canvas row, for the rows that need drawing
    bool failed = false;

    // Canvas row y, in order.
    void write(int y, const QRgb* row) {
        if (failed)
            return;
        if (!canvas->gathered.isNull()) {
            std::memcpy(canvas->gathered.scanLine(y), row, std::size_t(canvas->size.width()) * sizeof(QRgb));
            return;
        }
        if (jpeg && !opaque(row)) {
            // No alpha in a JPEG: transparency shows the background colour, else white, as in a whole drawing.
            QColor underlay = background.value_or(QColor(Qt::white));
            underlay.setAlpha(255);
            if (flat.isNull())
                flat = QImage(canvas->size.width(), 1, QImage::Format_RGB32);
            flat.fill(underlay);
            QPainter painter(&flat);
            painter.drawImage(QPoint(0, 0), QImage(reinterpret_cast<const uchar*>(row), canvas->size.width(), 1,
                                                   QImage::Format_ARGB32_Premultiplied));
            painter.end();
            row = reinterpret_cast<const QRgb*>(flat.constScanLine(0));
        }
        failed = !(png ? png->writeRow(row) : jpeg->writeRow(row));
    }
    // A source row at the canvas's own size: the same pixels, over the background where they let it through.
    void passOn(const uchar* source, bool sourceOpaque) {
        const QImage view(source, canvas->size.width(), 1, QImage::Format_RGBA8888_Premultiplied);
        if (background && !sourceOpaque) {
            line.fill(*background);
            QPainter painter(&line);
            painter.drawImage(QPoint(0, 0), view);
        } else {
            auto* out = reinterpret_cast<QRgb*>(line.scanLine(0));
            for (int x = 0; x < canvas->size.width(); ++x, source += 4)
                out[x] = qRgba(source[0], source[1], source[2], source[3]);
        }
        write(m_row++, reinterpret_cast<const QRgb*>(line.constScanLine(0)));
    }
    // Closes the file; the canvas gets an error unless every row was written.
    void close() {
        if (!png && !jpeg && !file)
            return;
        bool written = !failed && (png ? png->finish() : jpeg->finish());
        png.reset();
        jpeg.reset();
        if (file)
            written = std::fclose(file) == 0 && written;
        file = nullptr;
        if (!written && !canvas->error)
            canvas->error = std::make_exception_ptr(ResizeError(ResizeError::Case::FailedToResize));
    }

private:
    bool opaque(const QRgb* row) const {
        return std::all_of(row, row + canvas->size.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; });
    }
    QImage flat; // a row flattened for JPEG
    int m_row = 0;
};

} // namespace

std::optional<StreamedSource> StreamedSource::open(const QString& path,
                                                   const std::function<QSize(QSizeF)>& detailNeeded,
                                                   const std::function<bool(QSize)>& wanted) {
    // The kind is known from the first bytes: anything else is left to the other way, which reads it once.
    const QByteArray head = userfiles::readHead(path, 8);
    QSize full;
    std::unique_ptr<Rows> rows;
    if (head.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        rows = jpegRows(path, detailNeeded, wanted, full);
    else if (head == QByteArray("\x89PNG\r\n\x1a\n", 8))
        rows = pngRows(path, wanted, full);
    if (!rows)
        return std::nullopt;
    StreamedSource source;
    source.m_rows = std::move(rows);
    source.m_path = path;
    source.m_fullSize = full;
    return source;
}

StreamedSource::StreamedSource(StreamedSource&&) noexcept = default;
StreamedSource& StreamedSource::operator=(StreamedSource&&) noexcept = default;
StreamedSource::~StreamedSource() = default;

QSize StreamedSource::decodedSize() const {
    return m_rows->size();
}

void StreamedSource::draw(std::vector<Canvas>& canvases, ResizeMode mode, const std::optional<QColor>& background,
                          ImageFormat format, double quality) {
    const QSize pixels = decodedSize();
    const bool sourceOpaque = m_rows->opaque();
    const bool opaqueBackground = background && background->alpha() == 255;
    const auto placement = [&](const Canvas& canvas) {
        return placementRect(pixels.width(), pixels.height(), canvas.size.width(), canvas.size.height(), mode);
    };
    const auto covers = [](const QRectF& rect, QSize size) {
        return rect.left() <= 0 && rect.top() <= 0 && rect.right() >= size.width() && rect.bottom() >= size.height();
    };
    // A canvas goes to its encoder a row at a time when the format has a row encoder and (for PNG, which would
    // have to keep alpha) nothing transparent can show; every other canvas is gathered whole.
    const auto streams = [&](const Canvas& canvas) {
        return format == ImageFormat::Jpeg
               || (format == ImageFormat::Png
                   && (opaqueBackground || (sourceOpaque && covers(placement(canvas), canvas.size))));
    };

    // Far less than a whole decode, but not nothing: a progressive JPEG source and every JPEG output keep their
    // coefficients (two bytes for each of about 1.5 samples a pixel) until the last row; gathered canvases
    // are held whole.
    const auto pixelCount = [](QSize size) { return qint64(size.width()) * size.height(); };
    qint64 held = dynamic_cast<const JpegRows*>(m_rows.get()) ? pixelCount(pixels) * 3 : 0;
    for (const Canvas& canvas : canvases)
        held += !streams(canvas) ? pixelCount(canvas.size) * 4 : format == ImageFormat::Jpeg ? pixelCount(canvas.size) * 3 : 0;
    const DecodeBudget::Ticket memory = DecodeBudget::shared().admit(held);

    const double lossy = std::isfinite(quality) ? std::clamp(quality / 100.0, 0.0, 1.0) : 0.9;
    const int percent = int(std::lround(lossy * 100.0));
    std::vector<Output> outputs(canvases.size());
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        Output& out = outputs[i];
        Canvas& canvas = canvases[i];
        out.canvas = &canvas;
        out.background = background;
        out.line = QImage(canvas.size.width(), 1, QImage::Format_ARGB32_Premultiplied);
        bool started = !out.line.isNull();
        if (started && streams(canvas)) {
            out.file = std::fopen(pathBytes(canvas.file).constData(), "wbe");
            if (out.file && format == ImageFormat::Png)
                out.png = images::PngRowWriter::start(out.file, canvas.size);
            else if (out.file)
                out.jpeg = images::JpegRowWriter::start(out.file, canvas.size, percent);
            started = out.png || out.jpeg;
        } else if (started) {
            canvas.gathered = QImage(canvas.size, QImage::Format_ARGB32_Premultiplied);
            started = !canvas.gathered.isNull();
        }
        if (!started) {
            out.failed = true;
            canvas.error = std::make_exception_ptr(ResizeError(ResizeError::Case::CannotCreateDestination));
            canvas.gathered = QImage();
            continue;
        }
        const QRectF rect = placement(canvas);
        if (canvas.size == pixels && rect == QRectF(QPointF(0, 0), QSizeF(pixels))) {
            out.passThrough = true;
            continue;
        }
        out.scaler = std::make_unique<RowScaler>(pixels, canvas.size, rect, background,
                                                 [&out](int y, const QRgb* line) { out.write(y, line); });
    }

    // Rows are read on a thread of their own while this one draws them.
    const bool readable = jpeg::pumpRows(
        pixels.height(), std::size_t(pixels.width()) * 4, [this](uchar* row) { return m_rows->read(row); },
        [&](const uchar* row) {
            for (Output& out : outputs) {
                if (out.failed)
                    continue;
                if (out.scaler)
                    out.scaler->push(row);
                else
                    out.passOn(row, sourceOpaque);
            }
            return true;
        });
    for (Output& out : outputs) {
        if (readable && out.scaler && !out.failed)
            out.scaler->finish();
        if (!readable)
            out.failed = true;
        out.close();
        if (!readable)
            out.canvas->gathered = QImage();
    }
    if (!readable)
        throw ResizeError(ResizeError::Case::CannotReadImage, ImageSource::whyNotDecoded(m_path));
}

} // namespace kv
