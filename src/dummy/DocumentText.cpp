// SPDX-License-Identifier: MIT
#include "dummy/DocumentText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace kv::documenttext {
namespace {

using mimicore::TextBuffer;

// Which bytes make a CSV cell quoted, and which a JSON string escapes.
struct ByteSet {
    // Indexed by the byte read as unsigned char, so each of the 256 values has its own slot, all
    // false until set.
    bool member[256] = {};
};
constexpr ByteSet csvSpecial = [] {
    ByteSet set;
    for (const unsigned char c : {',', '"', '\n', '\r'})
        set.member[c] = true;
    return set;
}();
// Bytes from 0x80 up stay out of the set, so the UTF-8 bytes of non-ASCII characters pass into
// JSON unescaped.
constexpr ByteSet jsonSpecial = [] {
    ByteSet set;
    for (int c = 0; c < 0x20; ++c)
        set.member[c] = true;
    set.member[static_cast<unsigned char>('"')] = true;
    set.member[static_cast<unsigned char>('\\')] = true;
    return set;
}();

// Tests of eight bytes at once, so that the common value, which holds none of the bytes sought, is passed over
// a word at a time. Exact: a word is reported only when one of its bytes is below n, or equal to c.
constexpr std::uint64_t everyByte = 0x0101010101010101;
constexpr std::uint64_t highBits = 0x8080808080808080;
// Subtracting n from every byte sets a byte's high bit only when it borrows, that is when it is
// below n; the `& ~word` clears that bit for bytes already 0x80 or above, which is why n may not
// pass 128. With n = 0x20, a byte 0x0A gives 0x0A - 0x20, high bit set, and is reported, while
// 0x41 gives 0x21 and is not.
constexpr std::uint64_t anyByteBelow(std::uint64_t word, unsigned n) { // n at most 128
    return (word - everyByte * n) & ~word & highBits;
}
constexpr std::uint64_t anyByteEqual(std::uint64_t word, unsigned char c) {
    // XOR turns exactly the bytes equal to c into zero, and zero is the only byte below 1: for c =
    // ',' (0x2C), a byte 0x2C becomes 0x00.
    return anyByteBelow(word ^ (everyByte * c), 1);
}

bool wordNeedsCsvQuotes(std::uint64_t word) {
    return anyByteEqual(word, ',') | anyByteEqual(word, '"') | anyByteEqual(word, '\n') | anyByteEqual(word, '\r');
}
// The below-0x20 test stands for all the controls in jsonSpecial; the two equality tests add the
// quote and the backslash.
bool wordNeedsJsonEscapes(std::uint64_t word) {
    return anyByteBelow(word, 0x20) | anyByteEqual(word, '"') | anyByteEqual(word, '\\');
}

// The position of the first byte of the set at or after from, or the text's size: whole words while wordHolds
// finds none of the set in them, then byte by byte.
template <typename WordHolds>
std::size_t findFirst(const TextBuffer& text, std::size_t from, const ByteSet& set, WordHolds wordHolds) {
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    std::size_t i = from;
    // memcpy reads eight bytes at any position without an aligned load. The loop stops at the
    // first word holding a sought byte, or when fewer than eight bytes are left: with size 20 and
    // from 0, words at 0 and 8 are tested and 16 to 19 are left to the byte loop.
    for (std::uint64_t word = 0; i + sizeof word <= size; i += sizeof word) {
        std::memcpy(&word, bytes + i, sizeof word);
        if (wordHolds(word))
            break;
    }
    // A word test tells only that some byte of the word is in the set, not which, so the exact
    // position is found here, within that word or in the short tail.
    while (i < size && !set.member[static_cast<unsigned char>(bytes[i])])
        ++i;
    return i;
}

template <typename Number> void appendShortestNumber(Number value, TextBuffer& out) {
    // NaN and both infinities take this path.
    if (!std::isfinite(value)) {
        out.append("null"); // JSON has no text for these; fake values never hold them
        return;
    }
    constexpr std::size_t room = 64;
    char* const at = out.room(room);
    // Without a format argument, to_chars writes the shortest form that reads back exactly. The
    // digits go straight into out, and grow counts just the characters written; 64 bytes hold any
    // such form.
    char* const end = std::to_chars(at, at + room, value).ptr;
    const std::string_view text(at, std::size_t(end - at));
    out.grow(text.size());
    // A value with neither a point nor an exponent reads as an integer, so it gets ".0": 12
    // becomes "12.0", while "1e-05" and "0.5" stay as written.
    if (text.find_first_of(".e") == std::string_view::npos)
        out.append(".0");
}

template <typename Number> QByteArray shortest(Number value) {
    TextBuffer text;
    appendShortest(value, text);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

void quoteCsvFrom(TextBuffer& text, std::size_t from) {
    if (findFirst(text, from, csvSpecial, wordNeedsCsvQuotes) == text.size())
        return;
    // The whole cell from `from` on is copied, because the buffer is cut back and rewritten in its
    // place.
    const std::string value(text.view().substr(from));
    text.truncate(from);
    text.push_back('"');
    for (const char c : value) {
        // Each inner quote is doubled: a"b becomes "a""b".
        if (c == '"')
            text.push_back('"');
        text.push_back(c);
    }
    text.push_back('"');
}

void escapeJsonFrom(TextBuffer& text, std::size_t from) {
    const std::size_t first = findFirst(text, from, jsonSpecial, wordNeedsJsonEscapes);
    if (first == text.size())
        return;
    // Only the bytes from the first one needing an escape are copied and rewritten; those before
    // it stay where they are.
    const std::string rest(text.view().substr(first));
    text.truncate(first);
    for (const char c : rest) {
        switch (c) {
        case '\t': text.append("\\t"); break;
        case '\n': text.append("\\n"); break;
        case '\r': text.append("\\r"); break;
        case '"': text.append("\\\""); break;
        case '\\': text.append("\\\\"); break;
        default:
            // The cast keeps a signed char from 0x80 up from counting as below 0x20.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
                text.append(escaped);
            } else {
                text.push_back(c);
            }
        }
    }
}

void appendUtf8(QStringView text, TextBuffer& out) {
    const QByteArray bytes = text.toUtf8();
    out.append(bytes.constData(), std::size_t(bytes.size()));
}

void appendShortest(double value, TextBuffer& out) { appendShortestNumber(value, out); }
void appendShortest(float value, TextBuffer& out) { appendShortestNumber(value, out); }
QByteArray shortestDouble(double value) { return shortest(value); }
QByteArray shortestFloat(float value) { return shortest(value); }

void appendInteger(qint64 value, TextBuffer& out) {
    constexpr std::size_t room = 24;
    char* const at = out.room(room);
    out.grow(std::size_t(std::to_chars(at, at + room, value).ptr - at));
}

void appendJsonValue(const DummyJsonValue& value, TextBuffer& out) {
    struct Writer {
        TextBuffer& out;
        void operator()(const QString& text) const {
            out.push_back('"');
            // Escaping starts after the opening quote, so neither that quote nor anything written
            // before it is escaped.
            const std::size_t from = out.size();
            appendUtf8(text, out);
            escapeJsonFrom(out, from);
            out.push_back('"');
        }
        void operator()(qint64 number) const { appendInteger(number, out); }
        void operator()(double number) const { appendShortest(number, out); }
        void operator()(float number) const { appendShortest(number, out); }
        void operator()(bool flag) const { out.append(flag ? "true" : "false"); }
        void operator()(const DummyCoordinate& point) const {
            out.append("{\"latitude\":");
            appendShortest(point.latitude, out);
            out.append(",\"longitude\":");
            appendShortest(point.longitude, out);
            out.push_back('}');
        }
    };
    // std::visit calls the overload matching the type the variant holds; a coordinate becomes an
    // object with latitude and longitude members.
    std::visit(Writer{out}, value);
}

QString escapeXml(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        // Both quote kinds become entities, so the result fits inside an attribute quoted either
        // way.
        case u'\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QString withoutXmlForbidden(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A high surrogate directly followed by a low one is a character above U+FFFF and is kept
        // whole; either half on its own is dropped below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        const bool allowed = (u >= 0x20 && !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF) || u == u'\t' ||
                             u == u'\n' || u == u'\r';
        if (allowed)
            out += c;
    }
    return out;
}

} // namespace kv::documenttext
