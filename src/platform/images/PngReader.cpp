// SPDX-License-Identifier: MIT
#include "platform/images/PngReader.h"

#include "platform/Log.h"
#include "platform/UserFiles.h"
#include "platform/images/CicpColours.h"
#include "platform/images/DecodeLimits.h"

#include <QLocale>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

#include <spng.h>
#include <unistd.h>
#include <zlib.h>

namespace kv::images {
namespace {

constexpr char signature[] = "\x89PNG\r\n\x1a\n";
constexpr qint64 signatureLength = 8;
// Chunks other than the image data are small in any real file; one that claims more is passed over rather than
// allocated for, and so are the kept chunks past maxKept bytes.
constexpr qint64 maxChunk = largestPngChunk;
constexpr qint64 maxKept = qint64(64) << 20;
constexpr qint64 maxProfile = qint64(16) << 20;

// Reads `length` bytes at `offset` into `into`; false when the file ends before them.
using ReadAt = std::function<bool(qint64 offset, char* into, qint64 length)>;

// The colour chunks, as stored.
struct ColourChunks {
    bool srgb = false;
    quint32 gamma = 0;         // gAMA: 100000 times the file gamma; 0 without one
    bool hasChromaticities = false;
    quint32 chromaticities[8] = {}; // cHRM: white x, y, red x, y, green x, y, blue x, y, each times 100000
    QByteArray compressedProfile;   // iCCP after its name and method bytes
    bool hasProfile = false;        // an iCCP chunk, readable or not
    QByteArray gammaChunk;          // the gAMA and cHRM chunks read, whole
    QByteArray chromaticitiesChunk;
};

// A zlib stream inflated, at most `limit` bytes of it; empty when it cannot be, or holds more.
QByteArray inflated(const QByteArray& compressed, qint64 limit) {
    if (compressed.isEmpty())
        return {};
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    QByteArray out;
    char buffer[1 << 14];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (out.size() > limit)
            status = Z_MEM_ERROR;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

// The keywords of the text chunks some programs keep a file's EXIF in, as hex digits; both are as long.
constexpr char rawExifKeyword[] = "Raw profile type exif";
constexpr char rawApp1Keyword[] = "Raw profile type APP1";
constexpr qint64 rawKeywordBytes = sizeof rawExifKeyword; // with its terminator
static_assert(sizeof rawApp1Keyword == rawKeywordBytes);

// Whether a text chunk's data starts with one of those keywords.
bool startsWithRawExifKeyword(const char* data, qint64 length) {
    if (length < rawKeywordBytes)
        return false;
    const QByteArrayView keyword(data, rawKeywordBytes);
    return keyword == QByteArrayView(rawExifKeyword, rawKeywordBytes)
           || keyword == QByteArrayView(rawApp1Keyword, rawKeywordBytes);
}

// The bytes such a text chunk holds (its data after the keyword, of a chunk of `type`): the text, inflated when
// the chunk is compressed, is a line naming the profile, one giving its length in bytes, then the bytes as hex
// digits in lines. Empty when it does not read so.
QByteArray rawProfileBytes(const QByteArray& type, const QByteArray& data) {
    QByteArray text;
    if (type == "tEXt") {
        text = data;
    } else if (type == "zTXt") {
        if (!data.startsWith('\0')) // compression method 0, the only one
            return {};
        text = inflated(data.mid(1), maxProfile);
    } else {
        // iTXt: whether compressed and how, a language tag and a translated keyword, each ended, then the text.
        const qsizetype language = data.indexOf('\0', 2);
        const qsizetype translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
        if (translated < 0)
            return {};
        const QByteArray rest = data.mid(translated + 1);
        const bool compressed = data.at(0) != 0;
        if (compressed && (data.at(0) != 1 || data.at(1) != 0))
            return {};
        text = compressed ? inflated(rest, maxProfile) : rest;
    }
    // A name, then the length: each a run of characters after white space.
    qsizetype at = 0;
    const auto skip = [&](bool space) {
        while (at < text.size() && (std::isspace(uchar(text.at(at))) != 0) == space)
            ++at;
    };
    skip(true);
    skip(false);
    skip(true);
    qint64 length = 0;
    for (; at < text.size() && std::isdigit(uchar(text.at(at))) && length <= maxProfile; ++at)
        length = length * 10 + (text.at(at) - '0');
    if (length == 0 || length > maxProfile)
        return {};
    // Two digits a byte, from the first on, white space between them skipped.
    QByteArray bytes;
    bytes.reserve(length);
    int high = -1;
    for (; at < text.size() && bytes.size() < length; ++at) {
        const char c = text.at(at);
        const int nibble = c >= '0' && c <= '9' ? c - '0'
                           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
        if (nibble < 0) {
            if (std::isspace(uchar(c)) == 0)
                return {};
        } else if (high < 0) {
            high = nibble;
        } else {
            bytes.append(char(high << 4 | nibble));
            high = -1;
        }
    }
    return bytes.size() == length ? bytes : QByteArray();
}

bool near(quint32 value, quint32 wanted) {
    return std::abs(qint64(value) - qint64(wanted)) <= 100; // 0.001 in chromaticity
}

QColorSpace declaredColourSpace(const ColourChunks& chunks, const QByteArray& icc) {
    if (!icc.isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(icc);
        if (space.isValid())
            return space;
    }
    if (chunks.srgb)
        return QColorSpace(QColorSpace::SRgb);
    if (chunks.gamma == 0)
        return {};
    const float gamma = 100000.0f / float(chunks.gamma); // the display exponent: 2.2 for a gAMA of 45455
    static constexpr quint32 srgbPoints[8] = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
    bool srgbPrimaries = true;
    for (int i = 0; i < 8 && chunks.hasChromaticities; ++i)
        srgbPrimaries = srgbPrimaries && near(chunks.chromaticities[i], srgbPoints[i]);
    if (srgbPrimaries && std::abs(gamma - 2.2f) < 0.02f)
        return QColorSpace(QColorSpace::SRgb);
    if (!chunks.hasChromaticities)
        return QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma, gamma);
    const auto point = [&](int i) {
        return QPointF(chunks.chromaticities[i] / 100000.0, chunks.chromaticities[i + 1] / 100000.0);
    };
    const QColorSpace space(point(0), point(2), point(4), point(6), QColorSpace::TransferFunction::Gamma, gamma);
    return space.isValid() ? space : QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma, gamma);
}

// What a reader keeps of the chunks it does not need for the pixels. Readers of the format hold a few of them
// at most and pass over the rest (a file of countless text chunks, or one colour profile hundreds of megabytes
// long, is still a picture): the first `maxKeptChunks` are kept while they fit in `maxKept` bytes, none over
// `maxChunk`.
constexpr int maxKeptChunks = 1000;

// Whether the decoder needs the chunk: the critical ones and the transparency it applies.
bool decoderReads(const QByteArray& type) {
    return (type.at(0) & 0x20) == 0 || type == "tRNS";
}

// A chunk type as read, for the log: a damaged file's four bytes can be anything. Each byte past ASCII is
// carried as a byte that is not text (PathBytes.h), so the log writes it out as "\xHH" rather than as the
// character it happens to be in Latin-1 or as part of a UTF-8 sequence; control bytes the log escapes anyway.
QString chunkTypeText(const QByteArray& type) {
    QString text;
    for (const char c : type) {
        const auto byte = uchar(c);
        text.append(byte < 0x80 ? QChar(byte) : QChar(char16_t(0xDC00 + byte)));
    }
    return text;
}

QString passedOverText(int oversized, const QByteArray& largestType, qint64 largest, int pastCount) {
    const QLocale locale = QLocale::c();
    QStringList parts;
    if (oversized > 0)
        parts << QStringLiteral("%1 chunk(s) over %2 bytes (the largest %3, %4 bytes)")
                     .arg(oversized)
                     .arg(locale.toString(maxChunk), chunkTypeText(largestType), locale.toString(largest));
    if (pastCount > 0)
        parts << QStringLiteral("%1 ancillary chunk(s) past the first %2").arg(pastCount).arg(maxKeptChunks);
    return parts.join(QStringLiteral(" and "));
}

// What a walk through the chunks has learnt so far, and the chunks it keeps for the metadata reader.
struct ChunkWalk {
    PngFacts facts;
    ColourChunks colour;
    bool imageData = false; // the image data has begun
    // An animation is announced before the image data; its frame controls say whether that data is a frame.
    quint32 animationFrames = 0;
    bool defaultImageIsFrame = false;
    QByteArray rawExifType;
    QByteArray rawExifChunk; // after its keyword
    QByteArray kept{signature, signatureLength};
    int keptChunks = 0;
    // What was passed over, for the log.
    int oversized = 0;
    int pastCount = 0;
    QByteArray largestType;
    qint64 largest = 0;

    void decoderReadsAlso(qint64 offset, qint64 length) {
        auto& ranges = facts.decoderRanges;
        if (!ranges.empty() && ranges.back().first + ranges.back().second == offset)
            ranges.back().second += length;
        else
            ranges.emplace_back(offset, length);
    }
};

// One chunk read whole: its type, its bytes (length, type, data and checksum) and its data alone.
struct Chunk {
    const QByteArray& type;
    const QByteArray& bytes;
    QByteArray data;
};

// Each of these records what one kind of chunk says into the walk.
void readTransparency(ChunkWalk& walk, const Chunk&) {
    walk.facts.hasAlpha = true;
}

void readSrgb(ChunkWalk& walk, const Chunk&) {
    walk.colour.srgb = true;
}

void readGamma(ChunkWalk& walk, const Chunk& chunk) {
    if (chunk.data.size() != 4)
        return;
    walk.colour.gamma = qFromBigEndian<quint32>(chunk.data.constData());
    walk.colour.gammaChunk = chunk.bytes;
}

void readChromaticities(ChunkWalk& walk, const Chunk& chunk) {
    if (chunk.data.size() != 32)
        return;
    walk.colour.hasChromaticities = true;
    for (int i = 0; i < 8; ++i)
        walk.colour.chromaticities[i] = qFromBigEndian<quint32>(chunk.data.constData() + 4 * i);
    walk.colour.chromaticitiesChunk = chunk.bytes;
}

void readPhysicalSize(ChunkWalk& walk, const Chunk& chunk) {
    if (chunk.data.size() != 9 || chunk.data.at(8) != 1) // in metres, the only unit that says a size
        return;
    const quint32 x = qFromBigEndian<quint32>(chunk.data.constData());
    const quint32 y = qFromBigEndian<quint32>(chunk.data.constData() + 4);
    if (x > 0 && y > 0 && x <= 0x7fffffffu && y <= 0x7fffffffu)
        walk.facts.dotsPerMeter = QSize(int(x), int(y));
}

void readProfile(ChunkWalk& walk, const Chunk& chunk) {
    if (!walk.colour.compressedProfile.isEmpty())
        return;
    walk.colour.hasProfile = true;
    const qsizetype name = chunk.data.indexOf('\0');
    if (name > 0 && name + 2 <= chunk.data.size())
        walk.colour.compressedProfile = chunk.data.mid(name + 2); // past the name and the method byte
}

void readExif(ChunkWalk& walk, const Chunk& chunk) {
    if (walk.facts.exifChunk.isEmpty())
        walk.facts.exifChunk = chunk.data;
}

void readCicp(ChunkWalk& walk, const Chunk& chunk) {
    // One after the image data is too late to count.
    if (chunk.data.size() == 4 && !walk.imageData && walk.facts.cicp.isEmpty())
        walk.facts.cicp = chunk.data;
}

void readAnimationControl(ChunkWalk& walk, const Chunk& chunk) {
    if (chunk.data.size() == 8 && !walk.imageData && walk.animationFrames == 0)
        walk.animationFrames = qFromBigEndian<quint32>(chunk.data.constData());
}

void readRawExif(ChunkWalk& walk, const Chunk& chunk) {
    walk.rawExifType = chunk.type;
    walk.rawExifChunk = chunk.data.mid(rawKeywordBytes);
}

using ChunkReader = void (*)(ChunkWalk&, const Chunk&);

// The chunks that say how the picture is shown: they are read wherever they come, however many chunks came
// before them.
struct PictureChunk {
    const char* type;
    ChunkReader read;
};
constexpr PictureChunk pictureChunks[] = {
    {"tRNS", readTransparency}, {"sRGB", readSrgb},       {"gAMA", readGamma}, {"cHRM", readChromaticities},
    {"pHYs", readPhysicalSize}, {"iCCP", readProfile},    {"eXIf", readExif},  {"cICP", readCicp},
    {"acTL", readAnimationControl},
};

// How the chunk at `offset` is read, when it says how the picture is shown; nothing for any other. A text
// chunk that holds the EXIF counts among them (its keyword tells), the first one only.
ChunkReader readerOf(const ReadAt& readAt, const ChunkWalk& walk, qint64 offset, const QByteArray& type,
                     quint32 length) {
    for (const PictureChunk& known : pictureChunks) {
        if (type == known.type)
            return known.read;
    }
    const bool text = type == "tEXt" || type == "zTXt" || type == "iTXt";
    char keyword[rawKeywordBytes];
    if (text && walk.rawExifChunk.isEmpty() && length <= maxChunk && length >= rawKeywordBytes
        && readAt(offset + 8, keyword, rawKeywordBytes) && startsWithRawExifKeyword(keyword, rawKeywordBytes))
        return readRawExif;
    return nullptr;
}

// Reads a chunk other than the image data, as its reader says, and keeps it for the metadata reader while
// there is room; one longer than any real chunk, or past those kept when it says nothing of the picture, is
// passed over. False when the file ends within the chunk.
bool visit(const ReadAt& readAt, ChunkWalk& walk, qint64 offset, const QByteArray& type, quint32 length) {
    const qint64 whole = 12 + qint64(length);
    const ChunkReader reader = readerOf(readAt, walk, offset, type, length);
    if (length > maxChunk) {
        walk.facts.passedOverRanges.emplace_back(offset, whole);
        ++walk.oversized;
        if (whole > walk.largest) {
            walk.largest = whole;
            walk.largestType = type;
        }
        return true;
    }
    if (!reader && (walk.keptChunks >= maxKeptChunks || walk.kept.size() + whole > maxKept)) {
        walk.facts.passedOverRanges.emplace_back(offset, whole);
        ++walk.pastCount;
        return true;
    }
    QByteArray bytes(qsizetype(whole), Qt::Uninitialized);
    if (!readAt(offset, bytes.data(), whole))
        return false;
    if (reader)
        reader(walk, Chunk{type, bytes, bytes.mid(8, length)});
    // A chunk that says how the picture is shown is read whatever came before it, but kept only while there is
    // room.
    if (walk.kept.size() + whole <= maxKept) {
        walk.kept.append(bytes);
        walk.keptChunks += reader || type == "IHDR" ? 0 : 1;
    } else {
        ++walk.pastCount;
    }
    return true;
}

// The header's facts; false when the file does not start as a PNG with a sound header.
bool readHeader(const ReadAt& readAt, PngFacts& facts) {
    char head[signatureLength + 8 + 13];
    if (!readAt(0, head, sizeof head) || !QByteArray::fromRawData(head, 16).startsWith(QByteArray(signature, 8))
        || QByteArray::fromRawData(head + 12, 4) != "IHDR" || qFromBigEndian<quint32>(head + 8) != 13)
        return false;
    const auto* ihdr = reinterpret_cast<const uchar*>(head + 16);
    const quint32 width = qFromBigEndian<quint32>(ihdr);
    const quint32 height = qFromBigEndian<quint32>(ihdr + 4);
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return false;
    facts.size = QSize(int(std::min<quint32>(width, 1u << 30)), int(std::min<quint32>(height, 1u << 30)));
    facts.bitDepth = ihdr[8];
    facts.colourType = ihdr[9];
    facts.interlaced = ihdr[12] != 0;
    facts.hasAlpha = facts.colourType == 4 || facts.colourType == 6;
    return true;
}

// The facts once every chunk is walked; nothing when the image data never began.
std::optional<PngFacts> finished(ChunkWalk walk) {
    if (!walk.imageData)
        return std::nullopt; // a header without pixels, like a file cut short before them
    PngFacts facts = std::move(walk.facts);
    if (walk.animationFrames > 0) {
        const quint64 pictures = quint64(walk.animationFrames) + (walk.defaultImageIsFrame ? 0 : 1);
        facts.frameCount = int(std::min<quint64>(pictures, std::numeric_limits<int>::max()));
    }
    walk.kept.append(QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12));
    facts.withoutPixels = std::move(walk.kept);
    const ColourChunks& colour = walk.colour;
    facts.iccProfile = inflated(colour.compressedProfile, maxProfile);
    if (!walk.rawExifChunk.isEmpty())
        facts.textExif = rawProfileBytes(walk.rawExifType, walk.rawExifChunk);
    // The cICP chunk outranks the other colour chunks where a profile states its colours, and where it states a
    // high dynamic range: then nothing here states them, and an iCCP beside it is not taken for what it says.
    facts.cicpProfile = iccProfileOfCicp(facts.cicp);
    if (!facts.cicpProfile.isEmpty())
        facts.colourSpace = QColorSpace::fromIccProfile(facts.cicpProfile);
    if (!facts.colourSpace.isValid())
        facts.cicpProfile.clear();
    const std::optional<CicpCodes> codes = CicpCodes::of(facts.cicp);
    facts.cicpDecides = cicpDecides(facts.cicp) && (codes->highDynamicRange() || !facts.cicpProfile.isEmpty());
    facts.narrowRange = facts.cicpDecides && codes->narrowRange;
    if (!facts.cicpDecides)
        facts.colourSpace = declaredColourSpace(colour, facts.iccProfile);
    if (!colour.srgb && !colour.hasProfile && colour.gamma != 0)
        facts.colourChunks = colour.gammaChunk + colour.chromaticitiesChunk;
    facts.passedOver = passedOverText(walk.oversized, walk.largestType, walk.largest, walk.pastCount);
    return facts;
}

// Walks the chunks of a PNG file: the header, the colour chunks and every chunk but the image data kept.
std::optional<PngFacts> walkChunks(const ReadAt& readAt) {
    ChunkWalk walk;
    if (!readHeader(readAt, walk.facts))
        return std::nullopt;
    walk.decoderReadsAlso(0, signatureLength);
    qint64 offset = signatureLength;
    for (int chunks = 0; chunks < 4'000'000; ++chunks) {
        char header[8];
        if (!readAt(offset, header, 8))
            break; // a file cut short after its image data began: the decoder tells
        const quint32 length = qFromBigEndian<quint32>(header);
        const QByteArray type(header + 4, 4);
        if (length > 0x7fffffffu)
            return std::nullopt;
        const qint64 whole = 12 + qint64(length);
        if (type == "fcTL" && !walk.imageData)
            walk.defaultImageIsFrame = true;
        walk.imageData = walk.imageData || type == "IDAT";
        if (decoderReads(type))
            walk.decoderReadsAlso(offset, whole);
        if (type == "IEND")
            break;
        const bool ancillary = (type.at(0) & 0x20) != 0;
        if (type != "IDAT" && (type == "IHDR" || ancillary) && !visit(readAt, walk, offset, type, length))
            break;
        offset += whole;
    }
    return finished(std::move(walk));
}

// libspng reads the file through this: only the byte ranges the decoder needs, one after the other, so that it
// never meets the chunks passed over.
struct RangeStream {
    ReadAt readAt;
    std::vector<std::pair<qint64, qint64>> ranges;
    std::size_t range = 0;
    qint64 within = 0;

    // libspng (C) calls this: a reader that throws ends the data instead.
    static int read(spng_ctx*, void* user, void* into, size_t length) noexcept {
        auto& self = *static_cast<RangeStream*>(user);
        auto* out = static_cast<char*>(into);
        while (length > 0) {
            if (self.range >= self.ranges.size())
                return SPNG_IO_EOF;
            const auto [start, size] = self.ranges[self.range];
            const qint64 n = std::min<qint64>(qint64(length), size - self.within);
            bool read = true;
            try {
                read = n <= 0 || self.readAt(start + self.within, out, n);
            } catch (...) {
                return SPNG_IO_ERROR;
            }
            if (!read)
                return SPNG_IO_EOF;
            out += n;
            length -= size_t(n);
            self.within += n;
            if (self.within == size) {
                ++self.range;
                self.within = 0;
            }
        }
        return 0;
    }
};

// How the pixels of a file are decoded: libspng's output and the image layout it fills.
struct Layout {
    int format;
    int flags;
    QImage::Format image;
};

Layout layoutFor(const PngFacts& facts) {
    const bool deep = facts.bitDepth == 16;
    if (facts.colourType == 0 && !facts.hasAlpha)
        return deep ? Layout{SPNG_FMT_PNG, 0, QImage::Format_Grayscale16} : Layout{SPNG_FMT_G8, 0, QImage::Format_Grayscale8};
    if (deep)
        return {SPNG_FMT_RGBA16, SPNG_DECODE_TRNS, facts.hasAlpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64};
    if (facts.hasAlpha)
        return {SPNG_FMT_RGBA8, SPNG_DECODE_TRNS, QImage::Format_RGBA8888};
    return {SPNG_FMT_RGB8, 0, QImage::Format_RGB888};
}

struct Context {
    spng_ctx* ctx = spng_ctx_new(0);
    Context() {
        if (ctx)
            spng_set_chunk_limits(ctx, size_t(maxChunk), size_t(maxKept));
    }
    ~Context() { spng_ctx_free(ctx); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

// Straight RGBA over white, as QPainter draws a decoded image onto white: premultiplied as Qt premultiplies,
// plus the white the pixel lets through.
void flattenOnWhite(const uchar* rgba, uchar* rgb, int width) {
    for (int x = 0; x < width; ++x, rgba += 4, rgb += 3) {
        const uint a = rgba[3];
        for (int c = 0; c < 3; ++c) {
            const uint t = rgba[c] * a;
            rgb[c] = uchar(((t + (t >> 8) + 0x80) >> 8) + (255 - a));
        }
    }
}

// Decodes every row of a progressive decode into the image, interlaced passes included. The end comes either
// with the last row (SPNG_EOI) or, after a last row that returned 0, from the next row's info: libspng ends a
// one-pixel-high interlaced picture that way.
bool decodeRows(spng_ctx* ctx, QImage& image, size_t rowBytes) {
    for (;;) {
        spng_row_info row{};
        const int info = spng_get_row_info(ctx, &row);
        if (info == SPNG_EOI)
            return true;
        if (info != 0 || row.row_num >= quint32(image.height()))
            return false;
        const int status = spng_decode_row(ctx, image.scanLine(int(row.row_num)), rowBytes);
        if (status == SPNG_EOI)
            return true;
        if (status != 0)
            return false;
    }
}

} // namespace

namespace {

ReadAt bufferReader(const QByteArray& fileBytes) {
    return [&fileBytes](qint64 offset, char* into, qint64 length) {
        if (offset < 0 || length < 0 || offset + length > fileBytes.size())
            return false;
        std::copy_n(fileBytes.constData() + offset, length, into);
        return true;
    };
}

} // namespace

std::optional<PngFacts> pngFacts(const QByteArray& fileBytes) {
    return walkChunks(bufferReader(fileBytes));
}

std::optional<KeptPng> pngWithoutPassedOver(const std::function<QByteArray(qint64 offset, qint64 length)>& readAt) {
    const ReadAt exactly = [&readAt](qint64 offset, char* into, qint64 length) {
        const QByteArray bytes = readAt(offset, length);
        if (bytes.size() != length)
            return false;
        std::copy_n(bytes.constData(), length, into);
        return true;
    };
    const std::optional<PngFacts> facts = walkChunks(exactly);
    if (!facts || facts->passedOverRanges.empty())
        return std::nullopt;
    QByteArray kept;
    qint64 offset = 0;
    constexpr qint64 piece = qint64(16) << 20;
    for (std::size_t i = 0;; ++i) {
        // Up to the next range passed over, or to the end of the file.
        const bool last = i == facts->passedOverRanges.size();
        const qint64 end = last ? std::numeric_limits<qint64>::max() : facts->passedOverRanges[i].first;
        while (offset < end) {
            const QByteArray bytes = readAt(offset, std::min(piece, end - offset));
            kept.append(bytes);
            offset += bytes.size();
            if (bytes.isEmpty() || (last && bytes.size() < piece))
                break;
        }
        if (last)
            return KeptPng{std::move(kept), facts->passedOver};
        offset = end + facts->passedOverRanges[i].second;
    }
}

std::optional<QImage> decodePng(const QByteArray& fileBytes, NarrowRange narrow) {
    const std::optional<PngFacts> facts = pngFacts(fileBytes);
    if (!facts || !withinDecodeLimits(facts->size))
        return std::nullopt;
    Context context;
    RangeStream stream{bufferReader(fileBytes), facts->decoderRanges};
    if (!context.ctx || spng_set_png_stream(context.ctx, &RangeStream::read, &stream) != 0)
        return std::nullopt;
    Layout layout = layoutFor(*facts);
    size_t rowBytes = 0;
    if (spng_decoded_image_size(context.ctx, layout.format, &rowBytes) != 0) {
        layout = {SPNG_FMT_RGBA8, SPNG_DECODE_TRNS, QImage::Format_RGBA8888}; // a gray depth libspng keeps as is
        if (spng_decoded_image_size(context.ctx, layout.format, &rowBytes) != 0)
            return std::nullopt;
    }
    rowBytes /= size_t(facts->size.height());
    QImage image(facts->size, layout.image);
    if (image.isNull() || size_t(image.bytesPerLine()) < rowBytes)
        return std::nullopt;
    if (spng_decode_image(context.ctx, nullptr, 0, layout.format, layout.flags | SPNG_DECODE_PROGRESSIVE) != 0
        || !decodeRows(context.ctx, image, rowBytes))
        return std::nullopt;
    const bool asStored = facts->narrowRange && narrow == NarrowRange::AsStored;
    if (facts->narrowRange && !asStored)
        widenNarrowRange(image);
    if (facts->colourSpace.isValid() && !asStored)
        image.setColorSpace(facts->colourSpace);
    if (!facts->dotsPerMeter.isEmpty()) {
        image.setDotsPerMeterX(facts->dotsPerMeter.width());
        image.setDotsPerMeterY(facts->dotsPerMeter.height());
    }
    return image;
}

struct PngRowReader::State {
    int fd = -1;
    RangeStream stream;
    Context context;
    PngFacts facts;
    // What libspng decodes: rows of `decodedChannels` samples of 8 or 16 bits. When they are not what is handed
    // out, they are decoded into `decoded` and turned into it here.
    int decodedChannels = 4;
    bool deep = false;
    size_t decodedRowBytes = 0;
    std::vector<uchar> decoded;
    int channels = 4;      // handed out
    bool flatten = false;  // RGBA handed out as RGB over white
    bool premultiply = false; // RGBA handed out premultiplied, as Qt premultiplies the whole decode
    int rowsRead = 0;
    bool failed = false;

    ~State() {
        if (fd >= 0)
            ::close(fd);
    }

    // The decoded row as handed out: 16-bit samples cut to 8 as Qt cuts them (rounded), alpha dropped where
    // the file has none, or shown over white.
    void handOut(uchar* into) {
        const int width = facts.size.width();
        if (premultiply) {
            // Qt's own conversion of the row, in the layout decodePng gives the whole picture: 16-bit samples
            // are premultiplied before they are cut to 8, as they are there.
            const uchar* row = decoded.empty() ? into : decoded.data();
            const QImage::Format layout = !deep ? QImage::Format_RGBA8888
                                          : facts.hasAlpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
            const QImage view(row, width, 1, layout);
            const QImage converted = view.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
            std::copy_n(converted.constBits(), std::size_t(width) * 4, into);
            return;
        }
        uchar* eight = decoded.data();
        if (deep) {
            const auto* wide = reinterpret_cast<const quint16*>(decoded.data());
            for (int i = 0, n = width * decodedChannels; i < n; ++i)
                eight[i] = uchar((wide[i] - (wide[i] >> 8) + 0x80) >> 8);
        }
        if (flatten) {
            flattenOnWhite(eight, into, width);
        } else if (decodedChannels == 4 && channels == 3) {
            for (int x = 0; x < width; ++x)
                std::copy_n(eight + 4 * x, 3, into + 3 * x);
        } else {
            std::copy_n(eight, size_t(width) * size_t(channels), into);
        }
    }
};

PngRowReader::PngRowReader() : m_state(std::make_unique<State>()) {}
PngRowReader::~PngRowReader() = default;

std::unique_ptr<PngRowReader> PngRowReader::open(const QString& path, Rows rows) {
    std::unique_ptr<PngRowReader> reader(new PngRowReader);
    State& s = *reader->m_state;
    s.fd = userfiles::openForReading(path);
    if (s.fd < 0)
        return nullptr;
    const int fd = s.fd;
    const ReadAt readAt = [fd](qint64 offset, char* into, qint64 length) {
        while (length > 0) {
            const ssize_t n = ::pread(fd, into, size_t(length), off_t(offset));
            if (n <= 0)
                return false;
            into += n;
            offset += n;
            length -= n;
        }
        return true;
    };
    std::optional<PngFacts> facts = walkChunks(readAt);
    if (!facts || !withinDecodeLimits(facts->size) || facts->interlaced)
        return nullptr;
    s.facts = std::move(*facts);
    if (!s.facts.passedOver.isEmpty())
        log::line(QStringLiteral("Passed over in %1: %2").arg(path, s.facts.passedOver));
    s.stream = RangeStream{readAt, s.facts.decoderRanges};
    if (!s.context.ctx || spng_set_png_stream(s.context.ctx, &RangeStream::read, &s.stream) != 0)
        return nullptr;

    const bool gray = s.facts.colourType == 0 && !s.facts.hasAlpha;
    s.deep = s.facts.bitDepth == 16;
    const bool rgba = rows == Rows::Rgba8 || rows == Rows::PremultipliedRgba8;
    s.channels = rgba || s.facts.hasAlpha ? 4 : gray ? 1 : 3;
    s.premultiply = rows == Rows::PremultipliedRgba8 && (s.deep || s.facts.hasAlpha);
    s.flatten = rows == Rows::FlatOnWhite && s.channels == 4;
    if (s.flatten)
        s.channels = 3;
    int format = SPNG_FMT_RGBA8;
    s.decodedChannels = 4;
    if (s.deep) {
        // libspng cuts 16-bit samples to 8 differently from Qt: they come whole and are cut here.
        format = gray && s.channels == 1 ? SPNG_FMT_PNG : SPNG_FMT_RGBA16;
        s.decodedChannels = format == SPNG_FMT_PNG ? 1 : 4;
    } else if (!s.flatten && (s.channels == 1 || s.channels == 3)) {
        size_t bytes = 0;
        const bool makesGray = s.channels == 1 && spng_decoded_image_size(s.context.ctx, SPNG_FMT_G8, &bytes) == 0;
        format = makesGray ? SPNG_FMT_G8 : SPNG_FMT_RGB8; // gray of the depths libspng makes gray of
        s.decodedChannels = makesGray ? 1 : 3;
        s.channels = s.decodedChannels;
    }
    s.decodedRowBytes = size_t(s.facts.size.width()) * size_t(s.decodedChannels) * (s.deep ? 2 : 1);
    if (s.deep || s.flatten || s.decodedChannels != s.channels)
        s.decoded.resize(s.decodedRowBytes);
    if (spng_decode_image(s.context.ctx, nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
        return nullptr;
    return reader;
}

int PngRowReader::channels() const {
    return m_state->channels;
}

const PngFacts& PngRowReader::facts() const {
    return m_state->facts;
}

bool PngRowReader::readRow(uchar* into) {
    State& s = *m_state;
    if (s.failed || s.rowsRead >= s.facts.size.height())
        return false;
    const int status = spng_decode_row(s.context.ctx, s.decoded.empty() ? into : s.decoded.data(), s.decodedRowBytes);
    if (status != 0 && status != SPNG_EOI) {
        s.failed = true;
        return false;
    }
    if (s.facts.narrowRange)
        widenNarrowRange(s.decoded.empty() ? into : s.decoded.data(), s.facts.size.width(), s.decodedChannels, s.deep);
    if (!s.decoded.empty() || s.premultiply)
        s.handOut(into);
    ++s.rowsRead;
    // The end of the image comes with its last row, never before.
    if (status == SPNG_EOI && s.rowsRead != s.facts.size.height()) {
        s.failed = true;
        return false;
    }
    return true;
}

} // namespace kv::images
