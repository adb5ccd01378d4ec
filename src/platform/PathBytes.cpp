// SPDX-License-Identifier: MIT
#include "platform/PathBytes.h"

namespace kv {
namespace {

constexpr char16_t rawBase = 0xDC00; // U+DC80..U+DCFF carry the bytes 0x80..0xFF

bool isRawByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence starting at `at`, or 0 when the bytes there are no valid character
// (overlong forms, surrogates and values past U+10FFFF included).
int validSequenceLength(const unsigned char* p, qsizetype at, qsizetype size) {
    const unsigned char lead = p[at];
    int length = 0;
    char32_t minimum = 0;
    char32_t value = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > size)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(p[at + i]))
            return 0;
        value = value << 6 | (p[at + i] & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString pathFromBytes(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    QString path;
    path.reserve(size);
    qsizetype at = 0;
    while (at < size) {
        qsizetype valid = at;
        while (valid < size) {
            const int length = validSequenceLength(p, valid, size);
            if (length == 0)
                break;
            valid += length;
        }
        path += QString::fromUtf8(bytes.constData() + at, valid - at);
        if (valid < size) {
            path += QChar(char16_t(rawBase + p[valid]));
            ++valid;
        }
        at = valid;
    }
    return path;
}

QByteArray pathBytes(const QString& path) {
    if (!carriesRawBytes(path))
        return path.toUtf8();
    QByteArray bytes;
    bytes.reserve(path.size() * 3);
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path.at(i).unicode();
        // A raw byte is a lone low surrogate; after a high surrogate it would be half of a real character.
        const bool paired = i > 0 && QChar::isHighSurrogate(path.at(i - 1).unicode());
        if (!isRawByte(unit) || paired)
            continue;
        bytes += QStringView(path).mid(start, i - start).toUtf8();
        bytes += char(unit - rawBase);
        start = i + 1;
    }
    bytes += QStringView(path).mid(start).toUtf8();
    return bytes;
}

bool carriesRawBytes(const QString& path) {
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isRawByte(path.at(i).unicode()) && !(i > 0 && QChar::isHighSurrogate(path.at(i - 1).unicode())))
            return true;
    }
    return false;
}

} // namespace kv
