// SPDX-License-Identifier: MIT
#include "platform/images/PngEncoder.h"

#include "platform/PlatformError.h"
#include "platform/images/PngWriteSteps.h"

#include <QColorSpace>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

namespace kv::images {
namespace {

// How libpng takes one layout of Qt's pixels without a converted copy of the whole image.
struct Layout {
    QImage pixels;
    int colourType = PNG_COLOR_TYPE_RGB;
    bool bgr = false;    // blue first in memory (Qt's 32-bit formats on a little-endian machine)
    bool filler = false; // a fourth byte that is not alpha, dropped
};

std::optional<Layout> layoutOf(const QImage& image) {
    constexpr bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    switch (image.format()) {
    case QImage::Format_Grayscale8: return Layout{image, PNG_COLOR_TYPE_GRAY, false, false};
    case QImage::Format_RGB888: return Layout{image, PNG_COLOR_TYPE_RGB, false, false};
    case QImage::Format_RGBX8888: return Layout{image, PNG_COLOR_TYPE_RGB, false, true};
    case QImage::Format_RGBA8888: return Layout{image, PNG_COLOR_TYPE_RGB_ALPHA, false, false};
    case QImage::Format_RGBA8888_Premultiplied:
        return Layout{image.convertToFormat(QImage::Format_RGBA8888), PNG_COLOR_TYPE_RGB_ALPHA, false, false};
    case QImage::Format_RGB32:
        if (littleEndian)
            return Layout{image, PNG_COLOR_TYPE_RGB, true, true};
        return Layout{image.convertToFormat(QImage::Format_RGBX8888), PNG_COLOR_TYPE_RGB, false, true};
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        if (littleEndian)
            return Layout{image.convertToFormat(QImage::Format_ARGB32), PNG_COLOR_TYPE_RGB_ALPHA, true, false};
        return Layout{image.convertToFormat(QImage::Format_RGBA8888), PNG_COLOR_TYPE_RGB_ALPHA, false, false};
    default: return std::nullopt;
    }
}

// Photos code smallest as runs of filtered rows, and fast; drawn art (logos, flat colour, text) as matches of
// unfiltered rows, which is also what other tools write by default; some mixed pictures as matches of filtered
// rows. The picture's own bytes decide among them.
constexpr PngCoding runs{PNG_ALL_FILTERS, Z_RLE, 1};
constexpr PngCoding drawn{PNG_FILTER_NONE, Z_DEFAULT_STRATEGY, 6};
constexpr PngCoding matches{PNG_ALL_FILTERS, Z_DEFAULT_STRATEGY, 6};
constexpr PngCoding choices[] = {runs, drawn, matches};
// For small pictures, where each try takes a millisecond or two, the slowest settings of each kind too.
constexpr PngCoding smallChoices[] = {runs,
                                      drawn,
                                      matches,
                                      {PNG_FILTER_NONE, Z_DEFAULT_STRATEGY, 9},
                                      {PNG_ALL_FILTERS, Z_FILTERED, 9},
                                      {PNG_ALL_FILTERS, Z_DEFAULT_STRATEGY, 9}};
constexpr qint64 smallPixels = 256 * 256;
constexpr PngCoding fastest{PNG_FILTER_NONE, Z_RLE, 1};
// The one coding of every PNG when codeEveryPngOneWay was called (set before any work starts).
std::optional<PngCoding> oneWay;

// The chunks of an image, and the bytes they point into.
class ChunkData {
public:
    ChunkData(const QImage& image, int colourType) {
        const QColorSpace space = image.colorSpace();
        if (space.isValid() && colourType == PNG_COLOR_TYPE_GRAY)
            describeGraySpace(space);
        else if (space.isValid())
            keepProfile(space, colourType);
        if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
            m_chunks.dotsPerMeterX = png_uint_32(image.dotsPerMeterX());
            m_chunks.dotsPerMeterY = png_uint_32(image.dotsPerMeterY());
        }
        keepTexts(image);
    }
    ChunkData(const ChunkData&) = delete;
    ChunkData& operator=(const ChunkData&) = delete;

    const PngChunkSet& chunks() const { return m_chunks; }

private:
    // A PNG of gray pixels holds no RGB profile (libpng refuses one), so the space's tone curve is stated the
    // way a gray file states it; a curve no chunk can state is left out.
    void describeGraySpace(const QColorSpace& space) {
        double fileGamma = 0;
        switch (space.transferFunction()) {
        case QColorSpace::TransferFunction::SRgb:
            m_chunks.srgb = true;
            fileGamma = 1 / 2.2; // beside "sRGB", for readers that know only "gAMA"
            break;
        case QColorSpace::TransferFunction::Linear: fileGamma = 1; break;
        case QColorSpace::TransferFunction::Gamma: fileGamma = 1 / double(space.gamma()); break;
        case QColorSpace::TransferFunction::ProPhotoRgb: fileGamma = 1 / 1.8; break;
        default: break;
        }
        const double scaled = std::round(fileGamma * 100000);
        if (std::isfinite(scaled) && scaled >= 16 && scaled <= 625000000) // libpng's range
            m_chunks.gamma = png_fixed_point(scaled);
    }

    void keepProfile(const QColorSpace& space, int colourType) {
        const QByteArray& icc = keep(space.iccProfile());
        if (icc.isEmpty())
            return;
        QByteArray name = space.description().toLatin1().left(79);
        if (name.trimmed().isEmpty())
            name = "ICC profile";
        PngChunkSet profile;
        profile.iccName = keep(name).constData();
        profile.icc = reinterpret_cast<const unsigned char*>(icc.constData());
        profile.iccLength = png_uint_32(icc.size());
        PngWriteFailure failure{};
        PngWriteStructs writer = createPngWriter(failure);
        const bool taken = writer.png && pngTakesProfile(writer, colourType, profile);
        destroyPngWriter(writer);
        if (taken) {
            m_chunks.iccName = profile.iccName;
            m_chunks.icc = profile.icc;
            m_chunks.iccLength = profile.iccLength;
        }
    }

    void keepTexts(const QImage& image) {
        for (const QString& key : image.textKeys()) {
            const QString value = image.text(key);
            const QByteArray latinKey = key.toLatin1().left(79);
            if (latinKey.trimmed().isEmpty() || QString::fromLatin1(latinKey) != key)
                continue; // keys are Latin-1, short and not blank by the format's rule
            const bool latin = QString::fromLatin1(value.toLatin1()) == value;
            png_text text{};
            text.compression = latin ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
            text.key = const_cast<char*>(keep(latinKey).constData());
            const QByteArray& body = keep(latin ? value.toLatin1() : value.toUtf8());
            text.text = const_cast<char*>(body.constData());
            if (latin)
                text.text_length = size_t(body.size());
            else
                text.itxt_length = size_t(body.size());
            m_texts.push_back(text);
        }
        m_chunks.texts = m_texts.data();
        m_chunks.textCount = int(m_texts.size());
    }

    // Bytes that stay where they are while this lives.
    const QByteArray& keep(QByteArray bytes) {
        m_kept.push_back(std::move(bytes));
        return m_kept.back();
    }

    PngChunkSet m_chunks;
    std::deque<QByteArray> m_kept; // grows without moving what it holds
    std::vector<png_text> m_texts;
};

// One coding of some rows: the file's bytes, or why libpng could not make them.
struct Coded {
    std::optional<QByteArray> bytes;
    QString failure;
};

// The message a coding is to fail with under the faults; empty when it goes ahead.
QByteArray faultFor(const PngCodingFaults& faults, PngCoding coding) {
    return faults.failure ? faults.failure(coding) : QByteArray();
}

// Rows [first, first + count) of the layout as a whole PNG file; chunks only for the real file. `expected`
// bytes are reserved up front, so a large file is not copied as it grows.
Coded code(const Layout& layout, int first, int count, PngCoding coding, const PngChunkSet* chunks,
           const PngCodingFaults& faults, qint64 expected = 0) {
    const QImage& pixels = layout.pixels;
    const QByteArray fault = faultFor(faults, coding);
    QByteArray out;
    try {
        out.reserve(qsizetype(expected));
    } catch (const std::bad_alloc&) {
        // only a head start: the file grows as it is written
    }
    PngWriteFailure failure{};
    PngWriteStructs writer = createPngWriter(failure);
    if (!writer.png)
        return {std::nullopt, QStringLiteral("Out of memory")};
    const PngRowSpan rows{pixels.constScanLine(first), pixels.bytesPerLine(), png_uint_32(pixels.width()),
                          png_uint_32(count), layout.colourType, layout.bgr, layout.filler};
    const bool coded = codePngFile(writer, &out, rows, coding, chunks, fault.isEmpty() ? nullptr : fault.constData());
    destroyPngWriter(writer);
    if (!coded)
        return {std::nullopt, failure.reason()};
    return {std::move(out), {}};
}

[[noreturn]] void failWith(const QString& reason) {
    throw PlatformError(QStringLiteral("Cannot encode the PNG: %1").arg(reason));
}

// The coding that gives the fewest bytes on the strips (the first of equals) among those that code every
// strip, and those bytes; nothing, with libpng's reason, when none does.
struct Smallest {
    std::optional<PngCoding> coding;
    qint64 bytes = 0;
    QString failure;
};

Smallest smallestOn(const Layout& layout, const std::vector<std::pair<int, int>>& strips,
                    const PngCodingFaults& faults) {
    Smallest best;
    for (const PngCoding& coding : choices) {
        qint64 bytes = 0;
        bool codedAll = true;
        for (const auto& [first, count] : strips) {
            const Coded strip = code(layout, first, count, coding, nullptr, faults);
            if (!strip.bytes) {
                best.failure = strip.failure;
                codedAll = false;
                break;
            }
            bytes += strip.bytes->size();
        }
        if (codedAll && (!best.coding || bytes < best.bytes)) {
            best.coding = coding;
            best.bytes = bytes;
        }
    }
    return best;
}

// The coding that makes this image smaller, judged on a few strips of it, and the file size the strips
// foretell.
Smallest chooseCoding(const Layout& layout, const PngCodingFaults& faults) {
    const int height = layout.pixels.height();
    constexpr int stripRows = 32;
    std::vector<std::pair<int, int>> strips;
    for (const double at : {0.2, 0.5, 0.8}) {
        const int first = std::clamp(int(height * at) - stripRows / 2, 0, std::max(0, height - stripRows));
        strips.emplace_back(first, std::min(stripRows, height - first));
    }
    Smallest best = smallestOn(layout, strips, faults);
    const qint64 sampledRows = std::max(1, std::min(height, 3 * stripRows));
    best.bytes = best.bytes * height / sampledRows * 9 / 8 + 4096;
    return best;
}

} // namespace

struct PngRowWriter::State {
    std::FILE* file = nullptr;
    PngWriteFailure failure{};
    PngWriteStructs writer;
    PngCodingFaults faults;
    QSize size;
    QImage head; // the first rows, held until the coding is chosen on them
    int held = 0;
    int rowsLeft = 0;
    bool failed = false;

    ~State() { destroyPngWriter(writer); }

    // Chooses the coding on the rows held, as encodePng8 does on its strips, and writes them.
    bool begin() {
        const std::optional<Layout> sample = layoutOf(head);
        if (!sample)
            return false;
        const std::optional<PngCoding> best = oneWay ? oneWay : smallestOn(*sample, {{0, held}}, faults).coding;
        if (!best)
            return false;
        const QByteArray fault = faultFor(faults, *best);
        writer = createPngWriter(failure);
        if (!writer.png
            || !beginPngRows(writer, file, size.width(), size.height(), *best,
                             fault.isEmpty() ? nullptr : fault.constData()))
            return false;
        for (int y = 0; y < held; ++y) {
            if (!writePngRow(writer, head.constScanLine(y)))
                return false;
        }
        head = QImage();
        return true;
    }
};

std::unique_ptr<PngRowWriter> PngRowWriter::start(std::FILE* file, QSize size, const PngCodingFaults& faults) {
    if (!file || size.isEmpty())
        return nullptr;
    std::unique_ptr<PngRowWriter> writer(new PngRowWriter);
    State& s = *writer->m_state;
    s.file = file;
    s.size = size;
    s.faults = faults;
    s.rowsLeft = size.height();
    s.head = QImage(size.width(), std::min(size.height(), 32), QImage::Format_RGB32);
    if (s.head.isNull())
        return nullptr;
    return writer;
}

PngRowWriter::PngRowWriter() : m_state(std::make_unique<State>()) {}

PngRowWriter::~PngRowWriter() = default;

bool PngRowWriter::writeRow(const QRgb* row) {
    State& s = *m_state;
    if (s.failed || s.rowsLeft == 0) {
        s.failed = true;
        return false;
    }
    --s.rowsLeft;
    if (!s.writer.png) {
        std::memcpy(s.head.scanLine(s.held++), row, size_t(s.size.width()) * sizeof(QRgb));
        if (s.held == s.head.height() && !s.begin())
            s.failed = true;
        return !s.failed;
    }
    if (!writePngRow(s.writer, reinterpret_cast<const uchar*>(row)))
        s.failed = true;
    return !s.failed;
}

bool PngRowWriter::finish() {
    State& s = *m_state;
    if (s.failed || s.rowsLeft != 0 || !s.writer.png || !endPngRows(s.writer))
        s.failed = true;
    return !s.failed;
}

std::optional<QByteArray> encodePng8(const QImage& image, const PngCodingFaults& faults) {
    if (image.isNull())
        return std::nullopt;
    const std::optional<Layout> layout = layoutOf(image);
    if (!layout || layout->pixels.isNull())
        return std::nullopt;
    const ChunkData chunks(layout->pixels, layout->colourType);
    const int height = layout->pixels.height();
    if (oneWay) {
        Coded coded = code(*layout, 0, height, *oneWay, &chunks.chunks(), faults);
        if (!coded.bytes)
            failWith(coded.failure);
        return std::move(coded.bytes);
    }
    // Small images are simply coded every way, and the smallest kept (the first of equals).
    if (qint64(layout->pixels.width()) * height <= smallPixels) {
        std::optional<QByteArray> smallest;
        QString failure;
        for (const PngCoding& coding : smallChoices) {
            Coded coded = code(*layout, 0, height, coding, &chunks.chunks(), faults);
            if (!coded.bytes)
                failure = coded.failure;
            else if (!smallest || coded.bytes->size() < smallest->size())
                smallest = std::move(coded.bytes);
        }
        if (!smallest)
            failWith(failure);
        return smallest;
    }
    const Smallest choice = chooseCoding(*layout, faults);
    if (!choice.coding)
        failWith(choice.failure);
    Coded coded = code(*layout, 0, height, *choice.coding, &chunks.chunks(), faults, choice.bytes);
    if (!coded.bytes)
        failWith(coded.failure);
    return std::move(coded.bytes);
}

std::optional<QByteArray> encodePng8Fast(const QImage& image, const PngCodingFaults& faults) {
    if (image.isNull())
        return std::nullopt;
    const std::optional<Layout> layout = layoutOf(image);
    if (!layout || layout->pixels.isNull())
        return std::nullopt;
    const ChunkData chunks(layout->pixels, layout->colourType);
    const qint64 rawBytes = qint64(layout->pixels.width()) * layout->pixels.height() * 4;
    Coded coded = code(*layout, 0, layout->pixels.height(), fastest, &chunks.chunks(), faults,
                       rawBytes + rawBytes / 16 + 4096);
    if (!coded.bytes)
        failWith(coded.failure);
    return std::move(coded.bytes);
}

void codeEveryPngOneWay(int level, bool filtered) {
    oneWay = PngCoding{filtered ? PNG_ALL_FILTERS : PNG_FILTER_NONE, Z_DEFAULT_STRATEGY, std::clamp(level, 1, 9)};
}

} // namespace kv::images
