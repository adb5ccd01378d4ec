// SPDX-License-Identifier: MIT
#include "platform/images/TiffPages.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>

namespace kv::images {
namespace {

enum Tag : quint64 {
    NewSubfileType = 254,
    SubfileType = 255,
    ImageWidth = 256,
    ImageLength = 257,
    StripOffsets = 273,
    StripByteCounts = 279,
    TileOffsets = 324,
    TileByteCounts = 325,
    SubIfds = 330,
    DngVersion = 50706,
};
enum FieldType : quint64 { Short = 3, Long = 4, Ifd = 13, Long8 = 16, Ifd8 = 18 };

// Bytes per value of the numbers a directory lists places and sizes in; 0 for other field types.
quint64 numberWidth(quint64 type) {
    switch (type) {
    case Short: return 2;
    case Long:
    case Ifd: return 4;
    case Long8:
    case Ifd8: return 8;
    default: return 0;
    }
}

// The numbers of a TIFF file, in its byte order. A classic TIFF counts its directory entries in 2 bytes, gives
// each 12 and counts values and points at places in 4; a BigTIFF (the same layout for files past 4 GiB) counts
// entries in 8, gives each 20 and counts and points in 8. Every place the file gives is checked against its size
// before anything is added to it: an offset near 2^64 must not wrap round to the start.
class TiffNumbers {
public:
    explicit TiffNumbers(const QByteArray &bytes) : m_bytes(bytes), m_little(bytes.startsWith("II")) {
        if (m_bytes.size() < 8 || !(m_bytes.startsWith("II") || m_bytes.startsWith("MM")))
            return;
        const std::optional<quint64> magic = number(2, 2);
        if (magic == 42u)
            m_kind = Kind::Classic;
        else if (magic == 43u && number(4, 2) == 8u && number(6, 2) == 0u)
            m_kind = Kind::Big;
    }

    bool isClassic() const { return m_kind == Kind::Classic; }

    // The first directory's offset; nothing for anything but a TIFF.
    std::optional<quint64> firstDirectory() const {
        switch (m_kind) {
        case Kind::Classic:
            return number(4, 4);
        case Kind::Big:
            return number(8, 8);
        case Kind::None:
            break;
        }
        return std::nullopt;
    }

    // How many entries the directory at `directory` has; nothing when the file ends before it.
    std::optional<quint64> entryCount(quint64 directory) const { return number(directory, countBytes()); }
    // Where the `index`th entry of the directory at `directory` starts (the `entries`th: where the offset of the
    // next directory is); nothing when that lies past the end of the file.
    std::optional<quint64> entry(quint64 directory, quint64 index) const {
        const quint64 size = this->size();
        if (directory > size || index > size / entryBytes())
            return std::nullopt;
        const quint64 at = directory + countBytes() + entryBytes() * index; // at most 2 × size + 8: no wrap
        if (at > size)
            return std::nullopt;
        return at;
    }
    // The offset of the directory after the one at `directory` of `entries` entries (0: none); nothing when the
    // file ends before it.
    std::optional<quint64> nextDirectory(quint64 directory, quint64 entries) const {
        const std::optional<quint64> after = entry(directory, entries);
        return after ? number(*after, int(offsetBytes())) : std::nullopt;
    }

    // An unsigned number of `width` bytes at `at`; nothing past the end.
    std::optional<quint64> number(quint64 at, int width) const {
        if (at > size() || quint64(width) > size() - at)
            return std::nullopt;
        quint64 value = 0;
        for (int i = 0; i < width; ++i) {
            const quint64 byte =
                static_cast<unsigned char>(m_bytes[qsizetype(at + quint64(m_little ? width - 1 - i : i))]);
            value = value << 8 | byte;
        }
        return value;
    }

    // The values of a directory entry of SHORT, LONG or IFD numbers (and a BigTIFF's LONG8 and IFD8), at most
    // `limit` of them; none for other field types; nothing when they lie past the end of the file. `entry` is
    // where the entry starts, as entry() gives it.
    std::optional<QList<quint64>> values(quint64 entry, quint64 limit) const {
        const std::optional<quint64> type = number(entry + 2, 2);
        const std::optional<quint64> count = number(entry + 4, int(offsetBytes()));
        const quint64 width = type ? numberWidth(*type) : 0;
        if (!count || width == 0)
            return QList<quint64>();
        const quint64 field = entry + 4 + offsetBytes();
        quint64 at = field;
        if (*count > offsetBytes() / width) { // more than the field holds: it gives their offset
            const std::optional<quint64> offset = number(field, int(offsetBytes()));
            if (!offset)
                return std::nullopt;
            at = *offset;
        }
        const quint64 wanted = std::min(*count, limit);
        if (at > size() || wanted > (size() - at) / width)
            return std::nullopt;
        QList<quint64> found;
        found.reserve(qsizetype(wanted));
        for (quint64 i = 0; i < wanted; ++i)
            found.append(*number(at + i * width, int(width)));
        return found;
    }

    // Whether the values of a directory entry lie elsewhere in the file (more of them than its field holds) and
    // past its end.
    bool valuesEndPastTheFile(quint64 entry) const {
        // Bytes per value of the field types, by type number; 0 for unknown types.
        static constexpr quint64 widths[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
        const quint64 type = number(entry + 2, 2).value_or(0);
        const quint64 count = number(entry + 4, int(offsetBytes())).value_or(0);
        const quint64 width = type < std::size(widths) ? widths[type] : 0;
        if (width == 0 || count <= offsetBytes() / width)
            return false;
        const std::optional<quint64> offset = number(entry + 4 + offsetBytes(), int(offsetBytes()));
        return !offset || *offset > size() || count > (size() - *offset) / width;
    }

private:
    enum class Kind { None, Classic, Big };
    int countBytes() const { return m_kind == Kind::Big ? 8 : 2; }
    quint64 entryBytes() const { return m_kind == Kind::Big ? 20 : 12; }
    quint64 offsetBytes() const { return m_kind == Kind::Big ? 8 : 4; }
    quint64 size() const { return quint64(m_bytes.size()); }

    const QByteArray &m_bytes;
    bool m_little;
    Kind m_kind = Kind::None;
};

// What one directory's tags say of its image.
struct DirectoryFacts {
    TiffFirstDirectory seen;
    QList<quint64> subDirectories;
};

// Nothing when the file ends before the directory's entry count. Entries the file was cut before are not read.
std::optional<DirectoryFacts> readDirectory(const TiffNumbers &tiff, quint64 directory) {
    const std::optional<quint64> entries = tiff.entryCount(directory);
    if (!entries)
        return std::nullopt;
    // No directory has more tags than a classic TIFF can count; nor more SubIFDs worth a look than this.
    constexpr quint64 mostEntries = 65535;
    constexpr quint64 mostSubDirectories = 64;
    DirectoryFacts facts;
    for (quint64 i = 0; i < std::min(*entries, mostEntries); ++i) {
        const std::optional<quint64> entry = tiff.entry(directory, i);
        const std::optional<quint64> tag = entry ? tiff.number(*entry, 2) : std::nullopt;
        if (!tag)
            break;
        const auto first = [&] {
            const std::optional<QList<quint64>> values = tiff.values(*entry, 1);
            return values && !values->isEmpty() ? values->first() : quint64(0);
        };
        switch (*tag) {
        case ImageWidth: facts.seen.width = first(); break;
        case ImageLength: facts.seen.height = first(); break;
        case NewSubfileType: facts.seen.reducedResolution |= (first() & 1) != 0; break;
        case SubfileType: facts.seen.reducedResolution |= first() == 2; break;
        case DngVersion: facts.seen.cameraRaw = true; break;
        case SubIfds: facts.subDirectories = tiff.values(*entry, mostSubDirectories).value_or(QList<quint64>()); break;
        default: break;
        }
    }
    return facts;
}

} // namespace

int tiffPageCount(const QByteArray &bytes) {
    const TiffNumbers tiff(bytes);
    std::optional<quint64> offset = tiff.firstDirectory();
    if (!offset)
        return 1; // the reader's own count stands
    int pages = 0;
    QSet<quint64> seen;
    while (*offset != 0 && pages < 10000 && !seen.contains(*offset)) {
        const std::optional<quint64> entries = tiff.entryCount(*offset);
        if (!entries) {
            ++pages; // a page the file was cut before: replacing the file by its first page would lose it
            break;
        }
        seen.insert(*offset);
        ++pages;
        offset = tiff.nextDirectory(*offset, *entries);
        if (!offset)
            break;
    }
    return std::max(pages, 1);
}

bool tiffFirstPageEndsEarly(const QByteArray &bytes) {
    const TiffNumbers tiff(bytes);
    const std::optional<quint64> directory = tiff.firstDirectory();
    if (!directory || !tiff.isClassic())
        return false;
    const std::optional<quint64> entries = tiff.entryCount(*directory);
    // The entries, then the offset of the next directory.
    if (!entries || !tiff.nextDirectory(*directory, *entries))
        return true;
    // Far more pieces than any page has: a damaged directory is the reader's to judge, not a cut file.
    constexpr quint64 mostPieces = 1 << 20;
    std::optional<QList<quint64>> offsets;
    std::optional<QList<quint64>> lengths;
    for (quint64 i = 0; i < *entries; ++i) {
        const std::optional<quint64> entry = tiff.entry(*directory, i);
        if (!entry || tiff.valuesEndPastTheFile(*entry))
            return true;
        const quint64 tag = tiff.number(*entry, 2).value_or(0);
        std::optional<QList<quint64>> *list = tag == StripOffsets || tag == TileOffsets         ? &offsets
                                              : tag == StripByteCounts || tag == TileByteCounts ? &lengths
                                                                                                : nullptr;
        if (!list)
            continue;
        *list = tiff.values(*entry, mostPieces);
        if (!*list)
            return true; // the list itself lies past the end
    }
    if (!offsets || !lengths)
        return false;
    const quint64 size = quint64(bytes.size());
    for (qsizetype i = 0; i < std::min(offsets->size(), lengths->size()); ++i) {
        if ((*offsets)[i] > size || (*lengths)[i] > size - (*offsets)[i])
            return true;
    }
    return false;
}

std::optional<TiffFirstDirectory> tiffFirstDirectory(const QByteArray &bytes) {
    const TiffNumbers tiff(bytes);
    const std::optional<quint64> offset = tiff.firstDirectory();
    const std::optional<DirectoryFacts> first = offset ? readDirectory(tiff, *offset) : std::nullopt;
    if (!first)
        return std::nullopt;
    TiffFirstDirectory found = first->seen;
    for (const quint64 sub : first->subDirectories) {
        const std::optional<DirectoryFacts> facts = readDirectory(tiff, sub);
        if (facts && (facts->seen.width > found.width || facts->seen.height > found.height)) {
            found.largerSubImage = true;
            break;
        }
    }
    return found;
}

} // namespace kv::images
