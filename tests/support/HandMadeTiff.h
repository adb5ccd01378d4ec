// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace kv::test {

// A little-endian TIFF written a field at a time, for files laid out as no library lays them out: the header, with
// its first directory right after it, then whatever the caller appends. Classic, or a BigTIFF (8-byte counts and
// offsets) when made `big`.
class HandMadeTiff {
public:
    HandMadeTiff() = default;
    explicit HandMadeTiff(bool big) : m_big(big) {
        if (big)
            m_bytes = QByteArray("II+\0\x08\0\0\0\x10\0\0\0\0\0\0\0", 16);
    }

    void number(quint64 value, int size) {
        for (int i = 0; i < size; ++i)
            m_bytes.append(char(value >> (8 * i)));
    }
    // A directory's count of entries, or the offset of the next directory.
    void entryCount(quint64 count) { number(count, m_big ? 8 : 2); }
    void offset(quint64 value) { number(value, m_big ? 8 : 4); }
    // A directory entry whose value (or its offset) is `value`.
    void entry(quint16 tag, quint16 type, quint64 count, quint64 value) {
        number(tag, 2);
        number(type, 2);
        offset(count);
        offset(value);
    }
    void append(const QByteArray& bytes) { m_bytes.append(bytes); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    bool m_big = false;
    QByteArray m_bytes{"II*\0\x08\0\0\0", 8};
};

} // namespace kv::test
