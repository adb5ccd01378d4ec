// SPDX-License-Identifier: MIT
#include "platform/images/BmpLayout.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

namespace kv::images {
namespace {

constexpr qsizetype fileHeaderBytes = 14;
constexpr quint32 coreHeaderBytes = 12;
constexpr quint32 infoHeaderBytes = 40;

enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

constexpr quint32 v5HeaderBytes = 124;
constexpr quint32 embeddedProfile = 0x4D424544; // 'MBED' as a version 5 header's colour space type
constexpr qsizetype iccHeaderBytes = 128;

// OS/2 2.x headers are any length from 16 to 64 bytes but the Windows ones.
bool isOs2Header(quint32 headerBytes) {
    return headerBytes >= 16 && headerBytes <= 64 && headerBytes != infoHeaderBytes && headerBytes != 52
           && headerBytes != 56;
}

BmpLayout::Coding codingOf(quint32 compression, quint32 headerBytes) {
    switch (compression) {
    case Rgb:
        return BmpLayout::Coding::Rgb;
    case Rle8:
        return BmpLayout::Coding::RunLength8;
    case Rle4:
        return BmpLayout::Coding::RunLength4;
    case BitFields:
    case AlphaBitFields:
        // In an OS/2 2.x header, 3 is Huffman coding (and 4 runs of 24-bit pixels).
        return isOs2Header(headerBytes) ? BmpLayout::Coding::Other : BmpLayout::Coding::BitFields;
    default:
        return BmpLayout::Coding::Other;
    }
}

bool bitCountFits(const BmpLayout &layout) {
    switch (layout.coding) {
    case BmpLayout::Coding::Rgb:
        return layout.bitsPerPixel == 1 || layout.bitsPerPixel == 2 || layout.bitsPerPixel == 4
               || layout.bitsPerPixel == 8 || layout.bitsPerPixel == 16 || layout.bitsPerPixel == 24
               || layout.bitsPerPixel == 32;
    case BmpLayout::Coding::RunLength8:
        return layout.bitsPerPixel == 8;
    case BmpLayout::Coding::RunLength4:
        return layout.bitsPerPixel == 4;
    case BmpLayout::Coding::BitFields:
        return layout.bitsPerPixel == 16 || layout.bitsPerPixel == 32;
    case BmpLayout::Coding::Linear64:
        return layout.bitsPerPixel == 64;
    case BmpLayout::Coding::Other:
        return true; // not decoded here: whatever its coding allows
    }
    return false;
}

std::array<quint32, 4> defaultMasks(int bitsPerPixel) {
    if (bitsPerPixel == 16)
        return {0x7C00, 0x03E0, 0x001F, 0}; // 5-5-5, the top bit unused
    return {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
}

// The embedded profile's place in the file, when it lies whole inside it and its own header (its size, its
// signature) agrees; {0, 0} otherwise: a damaged profile is left out, the pixels are still read.
std::pair<qsizetype, qsizetype> embeddedProfileRange(const QByteArray &fileBytes, quint32 offset, quint32 length) {
    const auto *p = reinterpret_cast<const uchar *>(fileBytes.constData());
    const qint64 at = fileHeaderBytes + qint64(offset); // counted from the start of the info header
    if (length < iccHeaderBytes || at + qint64(length) > fileBytes.size())
        return {0, 0};
    const quint32 declared = qFromBigEndian<quint32>(p + at);
    if (declared < iccHeaderBytes || declared > length || std::memcmp(p + at + 36, "acsp", 4) != 0)
        return {0, 0};
    return {qsizetype(at), qsizetype(declared)};
}

} // namespace

std::optional<BmpLayout> readBmpLayout(const QByteArray &fileBytes, bool *headersCut) {
    const auto cut = [headersCut]() -> std::optional<BmpLayout> {
        if (headersCut)
            *headersCut = true;
        return std::nullopt;
    };
    if (headersCut)
        *headersCut = false;
    const qsizetype size = fileBytes.size();
    const auto *p = reinterpret_cast<const uchar *>(fileBytes.constData());
    if (size < fileHeaderBytes + 4)
        return cut();
    const quint32 dataOffset = qFromLittleEndian<quint32>(p + 10);
    const quint32 headerBytes = qFromLittleEndian<quint32>(p + 14);
    if (headerBytes != coreHeaderBytes && (headerBytes < 16 || headerBytes > 64) && headerBytes != 108
        && headerBytes != 124)
        return std::nullopt;
    if (size < fileHeaderBytes + qsizetype(headerBytes))
        return cut();
    // A field of the info header, when the header is long enough to hold it; 0 otherwise.
    const auto field32 = [&](quint32 at) {
        return at + 4 <= headerBytes ? qFromLittleEndian<quint32>(p + 14 + at) : 0u;
    };

    BmpLayout layout;
    qint64 height = 0;
    if (headerBytes == coreHeaderBytes) {
        layout.width = qFromLittleEndian<quint16>(p + 18);
        height = qFromLittleEndian<quint16>(p + 20);
        layout.bitsPerPixel = qFromLittleEndian<quint16>(p + 24);
        layout.paletteEntryBytes = 3;
    } else {
        layout.width = qFromLittleEndian<qint32>(p + 18);
        height = qFromLittleEndian<qint32>(p + 22);
        layout.bitsPerPixel = qFromLittleEndian<quint16>(p + 28);
        layout.coding = codingOf(field32(16), headerBytes);
        if (layout.coding == BmpLayout::Coding::Rgb && layout.bitsPerPixel == 64)
            layout.coding = BmpLayout::Coding::Linear64;
        layout.dotsPerMeterX = int(std::min<quint32>(field32(24), std::numeric_limits<int>::max()));
        layout.dotsPerMeterY = int(std::min<quint32>(field32(28), std::numeric_limits<int>::max()));
    }
    layout.topDown = height < 0;
    layout.height = height < 0 ? -height : height;
    if (layout.width <= 0 || layout.height <= 0 || !bitCountFits(layout))
        return std::nullopt;

    qsizetype after = fileHeaderBytes + qsizetype(headerBytes);
    if (layout.coding == BmpLayout::Coding::BitFields) {
        const bool withAlpha = field32(16) == AlphaBitFields;
        if (headerBytes >= 52) {
            layout.masks = {field32(40), field32(44), field32(48), headerBytes >= 56 ? field32(52) : 0u};
        } else {
            // The masks follow a 40-byte header: red, green and blue, and alpha when the compression says so.
            const qsizetype count = withAlpha ? 4 : 3;
            if (size < after + count * 4)
                return cut();
            for (qsizetype i = 0; i < count; ++i)
                layout.masks[size_t(i)] = qFromLittleEndian<quint32>(p + after + i * 4);
            after += count * 4;
        }
        if (layout.masks[0] == 0 && layout.masks[1] == 0 && layout.masks[2] == 0) { // no colour masks given
            const std::array<quint32, 4> defaults = defaultMasks(layout.bitsPerPixel);
            std::copy_n(defaults.begin(), 3, layout.masks.begin());
        }
    } else if (!layout.hasPalette()) {
        layout.masks = defaultMasks(layout.bitsPerPixel);
    }

    layout.paletteAt = after;
    // The pixels start where the file header says; an offset inside the headers is a writer's slip, and the
    // pixels are taken to follow the palette instead.
    const bool offsetFits = dataOffset >= quint32(after);
    if (layout.hasPalette()) {
        const quint32 most = 1u << layout.bitsPerPixel;
        const quint32 used = headerBytes >= 36 ? field32(32) : 0;
        quint32 entries = used > 0 && used < most ? used : most;
        const qsizetype room = (offsetFits ? qsizetype(std::min<quint32>(dataOffset, quint32(size))) : size) - after;
        entries = std::min<quint32>(entries, quint32(std::max<qsizetype>(room, 0) / layout.paletteEntryBytes));
        layout.paletteEntries = int(entries);
    }
    layout.pixelsAt =
        offsetFits ? qsizetype(dataOffset) : after + qsizetype(layout.paletteEntries) * layout.paletteEntryBytes;
    // A profile linked by a file name ('LINK') is ignored: a file never leads this reader to another path.
    if (headerBytes == v5HeaderBytes && field32(56) == embeddedProfile)
        std::tie(layout.profileAt, layout.profileBytes) = embeddedProfileRange(fileBytes, field32(112), field32(116));
    return layout;
}

} // namespace kv::images
