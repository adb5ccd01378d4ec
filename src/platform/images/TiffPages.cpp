// SPDX-License-Identifier: MIT
#include "platform/images/TiffPages.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>

namespace kv::images {
namespace {

enum Tag : quint64 { StripOffsets = 273, StripByteCounts = 279, TileOffsets = 324, TileByteCounts = 325 };
enum FieldType : quint64 { Short = 3, Long = 4 };

// The numbers of a TIFF file, in its byte order. A classic TIFF counts its directory entries in 2 bytes, gives
// each 12 and points at places in 4; a BigTIFF (the same layout for files past 4 GiB) counts in 8, gives each
// entry 20 and points in 8.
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
    // Where the `index`th entry of the directory at `directory` starts.
    quint64 entry(quint64 directory, quint64 index) const {
        return directory + quint64(countBytes()) + quint64(entryBytes()) * index;
    }
    // The offset of the directory after the one at `directory` of `entries` entries (0: none); nothing when the
    // file ends before it.
    std::optional<quint64> nextDirectory(quint64 directory, quint64 entries) const {
        if (entries > quint64(m_bytes.size()) / quint64(entryBytes()))
            return std::nullopt; // more entries than the file could hold: it ends before them
        return number(entry(directory, entries), offsetBytes());
    }

    // An unsigned number of `width` bytes at `at`; nothing past the end.
    std::optional<quint64> number(quint64 at, int width) const {
        if (at + quint64(width) > quint64(m_bytes.size()))
            return std::nullopt;
        quint64 value = 0;
        for (int i = 0; i < width; ++i) {
            const quint64 byte =
                static_cast<unsigned char>(m_bytes[qsizetype(at + quint64(m_little ? width - 1 - i : i))]);
            value = value << 8 | byte;
        }
        return value;
    }

    // The values of a classic TIFF's directory entry of SHORT or LONG numbers (at most `limit` of them); nothing when they lie
    // past the end of the file.
    std::optional<QList<quint64>> values(quint64 entry, quint64 limit) const {
        const std::optional<quint64> type = number(entry + 2, 2);
        const std::optional<quint64> count = number(entry + 4, 4);
        if (!type || !count || (*type != Short && *type != Long))
            return QList<quint64>();
        const int width = *type == Short ? 2 : 4;
        quint64 at = entry + 8;
        if (*count * quint64(width) > 4) {
            const std::optional<quint64> offset = number(entry + 8, 4);
            if (!offset)
                return std::nullopt;
            at = *offset;
        }
        QList<quint64> found;
        for (quint64 i = 0; i < std::min(*count, limit); ++i) {
            const std::optional<quint64> value = number(at + i * quint64(width), width);
            if (!value)
                return std::nullopt;
            found.append(*value);
        }
        return found;
    }

    // Whether the values of a classic TIFF's directory entry lie elsewhere in the file (more than four bytes of
    // them) and past its end.
    bool valuesEndPastTheFile(quint64 entry) const {
        // Bytes per value of the field types, by type number; 0 for unknown types.
        static constexpr int widths[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
        const quint64 type = number(entry + 2, 2).value_or(0);
        const quint64 count = number(entry + 4, 4).value_or(0);
        const quint64 width = type < std::size(widths) ? quint64(widths[type]) : 0;
        if (count * width <= 4)
            return false;
        const std::optional<quint64> offset = number(entry + 8, 4);
        return !offset || *offset + count * width > quint64(m_bytes.size());
    }

private:
    enum class Kind { None, Classic, Big };
    int countBytes() const { return m_kind == Kind::Big ? 8 : 2; }
    int entryBytes() const { return m_kind == Kind::Big ? 20 : 12; }
    int offsetBytes() const { return m_kind == Kind::Big ? 8 : 4; }

    const QByteArray &m_bytes;
    bool m_little;
    Kind m_kind = Kind::None;
};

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
        const quint64 entry = tiff.entry(*directory, i);
        if (tiff.valuesEndPastTheFile(entry))
            return true;
        const quint64 tag = tiff.number(entry, 2).value_or(0);
        std::optional<QList<quint64>> *list = tag == StripOffsets || tag == TileOffsets         ? &offsets
                                              : tag == StripByteCounts || tag == TileByteCounts ? &lengths
                                                                                                : nullptr;
        if (!list)
            continue;
        *list = tiff.values(entry, mostPieces);
        if (!*list)
            return true; // the list itself lies past the end
    }
    if (!offsets || !lengths)
        return false;
    for (qsizetype i = 0; i < std::min(offsets->size(), lengths->size()); ++i) {
        if ((*offsets)[i] + (*lengths)[i] > quint64(bytes.size()))
            return true;
    }
    return false;
}

} // namespace kv::images
