// SPDX-License-Identifier: MIT
#include "engine/conversion/PngRowConversion.h"

#include "engine/Errors.h"
#include "engine/LargePictures.h"
#include "engine/jpeg/RowPipe.h"
#include "platform/PathBytes.h"
#include "platform/WriteReasons.h"
#include "platform/images/BmpEncoder.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/PngMetadata.h"
#include "platform/images/PngReader.h"
#include "platform/images/TiffEncoder.h"

#include <QColorSpace>
#include <QImage>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kv {
namespace {

// Whether pixels in this space are written to BMP as they are: the whole-image route turns any other space
// into sRGB first.
bool isSRgbOrUntagged(const QColorSpace& space) {
    return !space.isValid() || space == QColorSpace(QColorSpace::SRgb);
}

// The output file, closed on every way out.
struct OutputFile {
    int fd = -1;
    explicit OutputFile(const QString& path)
        : fd(::open(pathBytes(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {}
    ~OutputFile() {
        if (fd >= 0)
            ::close(fd);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
};

} // namespace

PngRowConversion::PngRowConversion(PngRowConversion&&) noexcept = default;
PngRowConversion& PngRowConversion::operator=(PngRowConversion&&) noexcept = default;
PngRowConversion::~PngRowConversion() = default;

std::optional<PngRowConversion> PngRowConversion::open(const QString& path, ImageFormat target, bool keepMetadata) {
    if (target != ImageFormat::Tiff && target != ImageFormat::Bmp)
        return std::nullopt;
    const bool tiff = target == ImageFormat::Tiff;
    std::unique_ptr<images::PngRowReader> reader = images::PngRowReader::open(
        path, tiff ? images::PngRowReader::Rows::Fewest : images::PngRowReader::Rows::FlatOnWhite);
    // An animation goes the whole picture's way, which takes its default image or, replacing it, refuses it.
    if (!reader || !worksRowByRow(reader->size()) || reader->facts().bitDepth > 8 || reader->facts().frameCount > 1)
        return std::nullopt;
    const images::PngFacts& facts = reader->facts();
    // What the general reader would make of the file's metadata, from the chunks alone.
    const images::MetadataReading metadata = images::readPngMetadata(facts);
    if (metadata.orientation != 1)
        return std::nullopt; // turned: its rows arrive in the wrong order
    const QByteArray& profile = images::colourProfileOf(facts, metadata);
    const QColorSpace space = profile.isEmpty() ? facts.colourSpace : QColorSpace::fromIccProfile(profile);
    if (tiff ? keepMetadata && !metadata.metadata.isEmpty() : !isSRgbOrUntagged(space))
        return std::nullopt;
    PngRowConversion conversion;
    conversion.m_target = target;
    conversion.m_path = path;
    if (tiff) {
        conversion.m_iccProfile = profileToEmbed(facts.colourSpace, reader->channels() == 1, profile);
        // A colour space no profile states for these pixels (a gray file's gamma) is turned into sRGB by the
        // whole-image route.
        if (conversion.m_iccProfile.isEmpty() && !isSRgbOrUntagged(space))
            return std::nullopt;
    }
    conversion.m_reader = std::move(reader);
    return conversion;
}

void PngRowConversion::write(const QString& output) {
    images::PngRowReader& reader = *m_reader;
    const QSize size = reader.size();
    const OutputFile file(output);
    if (file.fd < 0)
        throw ConversionError(ConversionError::Case::FailedToFinalize, whyNotWritten(output, errno));
    std::unique_ptr<images::TiffRowWriter> tiff;
    std::unique_ptr<images::BmpRowWriter> bmp;
    if (m_target == ImageFormat::Tiff) {
        tiff = images::TiffRowWriter::start(file.fd, size, reader.channels(), m_iccProfile);
    } else {
        const QSize dotsPerMeter = reader.facts().dotsPerMeter.isEmpty()
                                       ? QSize(QImage(1, 1, QImage::Format_RGB888).dotsPerMeterX(),
                                               QImage(1, 1, QImage::Format_RGB888).dotsPerMeterY())
                                       : reader.facts().dotsPerMeter;
        bmp = images::BmpRowWriter::start(file.fd, size, reader.channels() == 1, dotsPerMeter);
    }
    if (!tiff && !bmp)
        throw ConversionError(ConversionError::Case::FailedToFinalize);
    bool written = true;
    int writeError = 0;
    // Rows are read on a thread of their own while this one encodes them.
    const bool read = jpeg::pumpRows(
        size.height(), std::size_t(size.width()) * std::size_t(reader.channels()),
        [&reader](unsigned char* row) { return reader.readRow(row); },
        [&](const unsigned char* row) {
            errno = 0;
            written = tiff ? tiff->writeRow(row) : bmp->writeRow(row);
            writeError = written ? 0 : errno;
            return written;
        });
    const auto notWritten = [&](int error) {
        return ConversionError(ConversionError::Case::FailedToFinalize,
                                error != 0 ? whyNotWritten(output, error) : QString());
    };
    if (!written)
        throw notWritten(writeError);
    if (!read)
        throw ConversionError(ConversionError::Case::CannotReadImage, ImageSource::whyNotDecoded(m_path));
    errno = 0;
    if (!(tiff ? tiff->finish() : bmp->finish()))
        throw notWritten(errno);
}

} // namespace kv
