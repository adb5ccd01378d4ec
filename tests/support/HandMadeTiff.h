// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace kv::test {

// A little-endian classic TIFF written a field at a time, for files laid out as no library lays them out: the
// header, with its first directory right after it, then whatever the caller appends.
class HandMadeTiff {
public:
    void number(quint64 value, int size) {
        for (int i = 0; i < size; ++i)
            m_bytes.append(char(value >> (8 * i)));
    }
    // A directory entry whose value (or its offset) is `value`.
    void entry(quint16 tag, quint16 type, quint32 count, quint32 value) {
        number(tag, 2);
        number(type, 2);
        number(count, 4);
        number(value, 4);
    }
    void append(const QByteArray& bytes) { m_bytes.append(bytes); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes{"II*\0\x08\0\0\0", 8};
};

} // namespace kv::test
