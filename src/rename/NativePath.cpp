// SPDX-License-Identifier: MIT
#include "rename/NativePath.h"

namespace kv {
namespace {

constexpr char16_t kRawByteBase = 0xDC00; // + the byte, for bytes 0x80-0xFF

bool isRawByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

// A raw byte is a low surrogate without its high half (a pair's low half can fall in the same range).
bool isRawByteAt(const QString& text, qsizetype i) {
    return isRawByte(text[i].unicode()) && (i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode()));
}

// `text` with every raw byte replaced by what `replacement` gives for it.
template <typename Replacement> QString replacingRawBytes(const QString& text, Replacement replacement) {
    QString out = text;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isRawByteAt(text, i))
            out[i] = replacement(uchar(text[i].unicode() - kRawByteBase));
    return out;
}

void appendUtf8(QByteArray& out, char32_t point) {
    if (point < 0x80) {
        out.append(char(point));
    } else if (point < 0x800) {
        out.append(char(0xC0 | (point >> 6)));
        out.append(char(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out.append(char(0xE0 | (point >> 12)));
        out.append(char(0x80 | ((point >> 6) & 0x3F)));
        out.append(char(0x80 | (point & 0x3F)));
    } else {
        out.append(char(0xF0 | (point >> 18)));
        out.append(char(0x80 | ((point >> 12) & 0x3F)));
        out.append(char(0x80 | ((point >> 6) & 0x3F)));
        out.append(char(0x80 | (point & 0x3F)));
    }
}

// The code point of a well-formed UTF-8 sequence at `at` and its length; length 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF included).
std::pair<char32_t, int> decodeOne(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return uchar(bytes[i]); };
    const uchar lead = byte(at);
    int length = 0;
    char32_t point = 0;
    char32_t minimum = 0;
    if (lead < 0x80)
        return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, point = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, point = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, point = lead & 0x07, minimum = 0x10000;
    } else {
        return {0, 0};
    }
    if (at + length > bytes.size())
        return {0, 0};
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {0, 0};
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return {0, 0};
    return {point, length};
}

} // namespace

QByteArray nativePathOf(const QString& path) {
    QByteArray out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && QChar::isLowSurrogate(path[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
            ++i;
        } else if (isRawByte(unit)) {
            out.append(char(unit - kRawByteBase));
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(out, 0xFFFD); // half a pair: nothing a name on disk can hold
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

QString pathFromNative(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const auto [point, length] = decodeOne(bytes, at);
        if (length == 0) {
            out.append(QChar(char16_t(kRawByteBase + uchar(bytes[at]))));
            ++at;
            continue;
        }
        if (point >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(point)));
            out.append(QChar(QChar::lowSurrogate(point)));
        } else {
            out.append(QChar(char16_t(point)));
        }
        at += length;
    }
    return out;
}

QString pathOfUrl(const QUrl& url) {
    if (!url.isLocalFile())
        return {};
    // The encoded path keeps each byte the URL names; toLocalFile() would decode them as UTF-8 and lose some.
    QString path = pathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    if (!url.host().isEmpty())
        path.prepend(QStringLiteral("//") + url.host());
    return path;
}

bool hasRawBytes(const QString& path) {
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isRawByteAt(path, i))
            return true;
    return false;
}

QString withRawBytesAsLatin1(const QString& name) {
    return replacingRawBytes(name, [](uchar byte) { return QChar(char16_t(byte)); });
}

QString shownName(const QString& name) {
    return replacingRawBytes(name, [](uchar) { return QChar(QChar::ReplacementCharacter); });
}

} // namespace kv
