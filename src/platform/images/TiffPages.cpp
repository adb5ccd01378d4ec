// SPDX-License-Identifier: MIT
#include "platform/images/TiffPages.h"

#include <QSet>

#include <algorithm>

namespace kv::images {

int tiffPageCount(const QByteArray& bytes) {
    if (bytes.size() < 8 || !(bytes.startsWith("II") || bytes.startsWith("MM")))
        return 1;
    const bool little = bytes.startsWith("II");
    // An unsigned number of `width` bytes at `at`, or nothing past the end.
    auto number = [&](quint64 at, int width, quint64& value) {
        if (at + quint64(width) > quint64(bytes.size()))
            return false;
        value = 0;
        for (int i = 0; i < width; ++i) {
            const quint64 byte = static_cast<unsigned char>(bytes[qsizetype(at + quint64(little ? width - 1 - i : i))]);
            value = value << 8 | byte;
        }
        return true;
    };
    quint64 magic = 0;
    quint64 offset = 0;
    if (!number(2, 2, magic) || magic != 42 || !number(4, 4, offset))
        return 1; // BigTIFF and the rest: the reader's own count stands
    int pages = 0;
    QSet<quint64> seen;
    quint64 entries = 0;
    while (offset != 0 && pages < 10000 && !seen.contains(offset) && number(offset, 2, entries)) {
        seen.insert(offset);
        ++pages;
        if (!number(offset + 2 + 12 * entries, 4, offset))
            break;
    }
    return std::max(pages, 1);
}

} // namespace kv::images
