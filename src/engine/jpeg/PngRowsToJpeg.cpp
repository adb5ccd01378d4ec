// SPDX-License-Identifier: MIT
#include "engine/jpeg/PngRowsToJpeg.h"

#include "engine/LargePictures.h"
#include "engine/jpeg/RowPipe.h"
#include "platform/CrashRecord.h"
#include "platform/DecodeBudget.h"
#include "platform/images/MetadataIo.h"
#include "platform/images/PngMetadata.h"
#include "platform/images/PngReader.h"

#include <QColorSpace>

#include <thread>
#include <vector>

namespace kv::jpeg {
namespace {

// The reader of such a PNG and what its chunks say; nothing for any other file.
struct Opened {
    std::unique_ptr<images::PngRowReader> reader;
    images::MetadataReading metadata;
};

std::optional<Opened> openLargeUprightPng(const QString& path) {
    Opened opened;
    opened.reader = images::PngRowReader::open(path, images::PngRowReader::Rows::FlatOnWhite);
    // An animation goes the whole picture's way, which takes its default image or, replacing it, refuses it.
    if (!opened.reader || !worksRowByRow(opened.reader->size()) || opened.reader->facts().frameCount > 1)
        return std::nullopt;
    // What the general reader would make of the file's metadata, from the chunks alone.
    opened.metadata = images::readPngMetadata(opened.reader->facts());
    if (opened.metadata.orientation != 1)
        return std::nullopt; // turned: its rows arrive in the wrong order
    // Colours stated by a gamma alone are turned into sRGB, which needs the whole picture's route; a profile
    // (the file's, or one made from its cICP chunk) goes into the JPEG as it is.
    const QColorSpace& space = opened.reader->facts().colourSpace;
    if (images::colourProfileOf(opened.reader->facts(), opened.metadata).isEmpty() && space.isValid()
        && space != QColorSpace(QColorSpace::SRgb))
        return std::nullopt;
    return opened;
}

// The encoder's side of the pipe: one row at a time from the bands the reading thread fills; nullptr once the
// reader has stopped short of the last row.
class PipedRows {
public:
    explicit PipedRows(RowPipe& pipe) : m_pipe(pipe) {}
    const unsigned char* next() {
        // A band may hold no rows at all (the reader failed on its first).
        while (!m_ended && (!m_band || m_next == m_rows)) {
            if (m_band)
                m_pipe.consumed();
            m_band = m_pipe.nextBand(m_rows);
            m_next = 0;
            m_ended = m_band == nullptr;
        }
        if (m_ended)
            return nullptr;
        return m_band + std::size_t(m_next++) * m_pipe.rowBytes();
    }
    // Whether the encoder asked for a row the reader never delivered.
    bool ranOut() const { return m_ended; }

private:
    RowPipe& m_pipe;
    const unsigned char* m_band = nullptr;
    int m_rows = 0;
    int m_next = 0;
    bool m_ended = false;
};

} // namespace

std::optional<QSize> rowByRowPngSize(const QString& path) {
    const std::optional<Opened> opened = openLargeUprightPng(path);
    return opened ? std::optional(opened->reader->size()) : std::nullopt;
}

std::optional<Transcoded> encodePngRows(const QString& path, std::FILE* out, int quality, bool keepMetadata) {
    std::optional<Opened> opened = openLargeUprightPng(path);
    if (!opened)
        return std::nullopt;
    images::PngRowReader& reader = *opened->reader;
    const QSize size = reader.size();
    const int components = reader.channels();

    RowSource rows;
    rows.width = size.width();
    rows.height = size.height();
    rows.layout = components == 1 ? RowSource::Layout::Gray : RowSource::Layout::Rgb;
    Markers markers;
    markers.icc = profileFitting(images::colourProfileOf(reader.facts(), opened->metadata), components);
    markers.exif = keepMetadata ? images::uprightExifBlock(opened->metadata.metadata, size) : QByteArray();

    // The encoder keeps the coefficients of the whole picture for its progressive scans: two bytes for each
    // of about 1.5 samples a pixel.
    const DecodeBudget::Ticket memory = DecodeBudget::shared().admit(qint64(size.width()) * size.height() * 3);
    // Rows are read (and flattened) on a thread of their own while this one encodes them.
    const std::size_t rowBytes = std::size_t(size.width()) * std::size_t(components);
    RowPipe pipe(rowBytes, 16, 4);
    std::thread reading(crashes::covered([&] {
        int y = 0;
        bool readable = true;
        while (readable && y < size.height()) {
            unsigned char* band = pipe.emptyBand();
            if (!band)
                break; // the encoder gave up
            int filled = 0;
            for (; filled < pipe.bandRows() && y < size.height(); ++filled, ++y) {
                readable = reader.readRow(band + std::size_t(filled) * rowBytes);
                if (!readable)
                    break;
            }
            pipe.filled(filled);
        }
        pipe.close(readable && y == size.height());
    }));
    PipedRows piped(pipe);
    rows.row = [&piped](int) { return piped.next(); };
    const bool encoded = encode(out, rows, quality, markers);
    pipe.stop();
    reading.join();
    if (piped.ranOut())
        return Transcoded::Unreadable;
    return encoded ? Transcoded::Written : Transcoded::WriteFailed;
}

} // namespace kv::jpeg
