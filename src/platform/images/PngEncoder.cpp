// SPDX-License-Identifier: MIT
#include "platform/images/PngEncoder.h"

#include <QColorSpace>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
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

// One way of coding the rows: the row filters libpng may choose from and the deflate settings.
struct Deflate {
    int filters;
    int strategy;
    int level;
};
// Photos code smallest as runs of filtered rows, and fast; drawn art (logos, flat colour, text) as matches of
// unfiltered rows, which is also what other tools write by default; some mixed pictures as matches of filtered
// rows. The picture's own bytes decide among them.
constexpr Deflate runs{PNG_ALL_FILTERS, Z_RLE, 1};
constexpr Deflate drawn{PNG_FILTER_NONE, Z_DEFAULT_STRATEGY, 6};
constexpr Deflate matches{PNG_ALL_FILTERS, Z_DEFAULT_STRATEGY, 6};
constexpr Deflate choices[] = {runs, drawn, matches};
// For small pictures, where each try takes a millisecond or two, the slowest settings of each kind too.
constexpr Deflate smallChoices[] = {runs,
                                    drawn,
                                    matches,
                                    {PNG_FILTER_NONE, Z_DEFAULT_STRATEGY, 9},
                                    {PNG_ALL_FILTERS, Z_FILTERED, 9},
                                    {PNG_ALL_FILTERS, Z_DEFAULT_STRATEGY, 9}};
constexpr qint64 smallPixels = 256 * 256;
constexpr Deflate fastest{PNG_FILTER_NONE, Z_RLE, 1};
// The one coding of every PNG when codeEveryPngOneWay was called (set before any work starts).
std::optional<Deflate> oneWay;

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), qsizetype(size));
}

void flushNothing(png_structp) {}

void addChunks(png_structp png, png_infop info, const QImage& image, std::vector<QByteArray>& keep) {
    const QColorSpace space = image.colorSpace();
    if (space.isValid()) {
        const QByteArray icc = space.iccProfile();
        QByteArray name = space.description().toLatin1().left(79);
        if (name.isEmpty())
            name = "ICC profile";
        keep.push_back(name);
        keep.push_back(icc);
        if (!icc.isEmpty())
            png_set_iCCP(png, info, keep[keep.size() - 2].constData(), PNG_COMPRESSION_TYPE_BASE,
                         reinterpret_cast<png_const_bytep>(keep.back().constData()), png_uint_32(icc.size()));
    }
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, png_uint_32(image.dotsPerMeterX()), png_uint_32(image.dotsPerMeterY()),
                     PNG_RESOLUTION_METER);
    std::vector<png_text> texts;
    for (const QString& key : image.textKeys()) {
        const QString value = image.text(key);
        const QByteArray latinKey = key.toLatin1().left(79);
        if (latinKey.isEmpty() || QString::fromLatin1(latinKey) != key)
            continue; // keys are Latin-1 and short by the format's rule
        const bool latin = QString::fromLatin1(value.toLatin1()) == value;
        keep.push_back(latinKey);
        keep.push_back(latin ? value.toLatin1() : value.toUtf8());
        png_text text{};
        text.compression = latin ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        text.key = keep[keep.size() - 2].data();
        text.text = keep.back().data();
        if (latin)
            text.text_length = size_t(keep.back().size());
        else
            text.itxt_length = size_t(keep.back().size());
        texts.push_back(text);
    }
    if (!texts.empty())
        png_set_text(png, info, texts.data(), int(texts.size()));
}

// Rows [first, first + count) of the layout as a whole PNG file; chunks only for the real file. `expected`
// bytes are reserved up front, so a large file is not copied as it grows.
std::optional<QByteArray> write(const Layout& layout, int first, int count, Deflate deflate, bool withChunks,
                                qint64 expected = 0) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    QByteArray out;
    std::vector<QByteArray> keep; // chunk texts stay alive until the header is written
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    const QImage& pixels = layout.pixels;
    out.reserve(qsizetype(expected));
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(pixels.width()), png_uint_32(count), 8, layout.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, deflate.filters);
    png_set_compression_strategy(png, deflate.strategy);
    png_set_compression_level(png, deflate.level);
    png_set_compression_mem_level(png, deflate.level >= 9 ? 9 : 8);
    png_set_compression_buffer_size(png, 1 << 17);
    if (withChunks)
        addChunks(png, info, pixels, keep);
    png_write_info(png, info);
    if (layout.bgr)
        png_set_bgr(png);
    if (layout.filler)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = first; y < first + count; ++y)
        png_write_row(png, pixels.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct Choice {
    Deflate deflate;
    qint64 expectedBytes;
};

// The coding of `rows` rows starting at `first` that gives the fewest bytes (the first of equals), and those
// bytes.
std::pair<Deflate, qint64> smallestOn(const Layout& layout, const std::vector<std::pair<int, int>>& strips) {
    Deflate best = choices[0];
    qint64 bestBytes = -1;
    for (const Deflate& deflate : choices) {
        qint64 bytes = 0;
        for (const auto& [first, count] : strips)
            bytes += write(layout, first, count, deflate, false).value_or(QByteArray()).size();
        if (bestBytes < 0 || bytes < bestBytes) {
            best = deflate;
            bestBytes = bytes;
        }
    }
    return {best, bestBytes};
}

// The coding that makes this image smaller, judged on a few strips of it, and the file size the strips
// foretell.
Choice chooseDeflate(const Layout& layout) {
    const int height = layout.pixels.height();
    constexpr int stripRows = 32;
    std::vector<std::pair<int, int>> strips;
    for (const double at : {0.2, 0.5, 0.8}) {
        const int first = std::clamp(int(height * at) - stripRows / 2, 0, std::max(0, height - stripRows));
        strips.emplace_back(first, std::min(stripRows, height - first));
    }
    const auto [best, bytes] = smallestOn(layout, strips);
    const qint64 sampledRows = std::max(1, std::min(height, 3 * stripRows));
    return {best, bytes * height / sampledRows * 9 / 8 + 4096};
}

// The row writer's steps; libpng's longjmp stays inside each, and none owns a C++ object.
bool beginRows(png_structp png, png_infop info, std::FILE* file, QSize size, Deflate deflate) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, deflate.filters);
    png_set_compression_strategy(png, deflate.strategy);
    png_set_compression_level(png, deflate.level);
    png_set_compression_buffer_size(png, 1 << 17);
    png_write_info(png, info);
    // 0xffRRGGBB words: blue first with the filler last on a little-endian machine, the filler first otherwise.
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        png_set_bgr(png);
    png_set_filler(png, 0, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    return true;
}

bool writeOneRow(png_structp png, const uchar* row) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_row(png, row);
    return true;
}

bool endRows(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

} // namespace

struct PngRowWriter::State {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    QSize size;
    QImage head; // the first rows, held until the deflate settings are chosen on them
    int held = 0;
    int rowsLeft = 0;
    bool failed = false;

    ~State() {
        if (png)
            png_destroy_write_struct(&png, &info);
    }

    // Chooses the deflate settings on the rows held, as encodePng8 does on its strips, and writes them.
    bool begin() {
        const std::optional<Layout> sample = layoutOf(head);
        if (!sample)
            return false;
        const Deflate best = oneWay ? *oneWay : smallestOn(*sample, {{0, held}}).first;
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info = png ? png_create_info_struct(png) : nullptr;
        if (!info || !beginRows(png, info, file, size, best))
            return false;
        for (int y = 0; y < held; ++y) {
            if (!writeOneRow(png, head.constScanLine(y)))
                return false;
        }
        head = QImage();
        return true;
    }
};

std::unique_ptr<PngRowWriter> PngRowWriter::start(std::FILE* file, QSize size) {
    if (!file || size.isEmpty())
        return nullptr;
    std::unique_ptr<PngRowWriter> writer(new PngRowWriter);
    State& s = *writer->m_state;
    s.file = file;
    s.size = size;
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
    if (!s.png) {
        std::memcpy(s.head.scanLine(s.held++), row, size_t(s.size.width()) * sizeof(QRgb));
        if (s.held == s.head.height() && !s.begin())
            s.failed = true;
        return !s.failed;
    }
    if (!writeOneRow(s.png, reinterpret_cast<const uchar*>(row)))
        s.failed = true;
    return !s.failed;
}

bool PngRowWriter::finish() {
    State& s = *m_state;
    if (s.failed || s.rowsLeft != 0 || !s.png || !endRows(s.png, s.info))
        s.failed = true;
    return !s.failed;
}

std::optional<QByteArray> encodePng8(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    const std::optional<Layout> layout = layoutOf(image);
    if (!layout || layout->pixels.isNull())
        return std::nullopt;
    const int height = layout->pixels.height();
    if (oneWay)
        return write(*layout, 0, height, *oneWay, true);
    // Small images are simply coded every way, and the smallest kept (the first of equals).
    if (qint64(layout->pixels.width()) * height <= smallPixels) {
        std::optional<QByteArray> smallest;
        for (const Deflate& deflate : smallChoices) {
            std::optional<QByteArray> coded = write(*layout, 0, height, deflate, true);
            if (coded && (!smallest || coded->size() < smallest->size()))
                smallest = std::move(coded);
        }
        return smallest;
    }
    const Choice choice = chooseDeflate(*layout);
    return write(*layout, 0, height, choice.deflate, true, choice.expectedBytes);
}

std::optional<QByteArray> encodePng8Fast(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    const std::optional<Layout> layout = layoutOf(image);
    if (!layout || layout->pixels.isNull())
        return std::nullopt;
    const qint64 rawBytes = qint64(layout->pixels.width()) * layout->pixels.height() * 4;
    return write(*layout, 0, layout->pixels.height(), fastest, true, rawBytes + rawBytes / 16 + 4096);
}

void codeEveryPngOneWay(int level, bool filtered) {
    oneWay = Deflate{filtered ? PNG_ALL_FILTERS : PNG_FILTER_NONE, Z_DEFAULT_STRATEGY, std::clamp(level, 1, 9)};
}

} // namespace kv::images
