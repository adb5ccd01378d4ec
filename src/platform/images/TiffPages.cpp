// SPDX-License-Identifier: MIT
#include "platform/images/TiffPages.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>

namespace kv::images {
namespace {

constexpr int entryBytes = 12;
enum Tag : quint64 { StripOffsets = 273, StripByteCounts = 279, TileOffsets = 324, TileByteCounts = 325 };
enum FieldType : quint64 { Short = 3, Long = 4 };

// The numbers of a classic TIFF file, in its byte order.
class ClassicTiff {
public:
    explicit ClassicTiff(const QByteArray &bytes) : m_bytes(bytes), m_little(bytes.startsWith("II")) {}

    // The first directory's offset; nothing for anything but a classic TIFF.
    std::optional<quint64> firstDirectory() const {
        if (m_bytes.size() < 8 || !(m_bytes.startsWith("II") || m_bytes.startsWith("MM")))
            return std::nullopt;
        const std::optional<quint64> magic = number(2, 2);
        if (!magic || *magic != 42)
            return std::nullopt; // BigTIFF and the rest
        return number(4, 4);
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

    // The values of a directory entry of SHORT or LONG numbers (at most `limit` of them); nothing when they lie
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

    // Whether the values of a directory entry lie elsewhere in the file (more than four bytes of them) and
    // past its end.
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
    const QByteArray &m_bytes;
    bool m_little;
};

} // namespace

int tiffPageCount(const QByteArray &bytes) {
    const ClassicTiff tiff(bytes);
    std::optional<quint64> offset = tiff.firstDirectory();
    if (!offset)
        return 1; // the reader's own count stands
    int pages = 0;
    QSet<quint64> seen;
    while (*offset != 0 && pages < 10000 && !seen.contains(*offset)) {
        const std::optional<quint64> entries = tiff.number(*offset, 2);
        if (!entries) {
            ++pages; // a page the file was cut before: replacing the file by its first page would lose it
            break;
        }
        seen.insert(*offset);
        ++pages;
        offset = tiff.number(*offset + 2 + entryBytes * *entries, 4);
        if (!offset)
            break;
    }
    return std::max(pages, 1);
}

bool tiffFirstPageEndsEarly(const QByteArray &bytes) {
    const ClassicTiff tiff(bytes);
    const std::optional<quint64> directory = tiff.firstDirectory();
    if (!directory)
        return false;
    const std::optional<quint64> entries = tiff.number(*directory, 2);
    // The entries, then the offset of the next directory.
    if (!entries || *directory + 2 + entryBytes * *entries + 4 > quint64(bytes.size()))
        return true;
    // Far more pieces than any page has: a damaged directory is the reader's to judge, not a cut file.
    constexpr quint64 mostPieces = 1 << 20;
    std::optional<QList<quint64>> offsets;
    std::optional<QList<quint64>> lengths;
    for (quint64 i = 0; i < *entries; ++i) {
        const quint64 entry = *directory + 2 + entryBytes * i;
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
