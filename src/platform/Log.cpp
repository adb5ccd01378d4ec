// SPDX-License-Identifier: MIT
#include "platform/Log.h"

#include <cstdio>
#include <mutex>

namespace kv::log {
namespace {

// Maps each marker to the emoji that opens a line. The return after the switch covers a value
// outside the four enumerators, such as one made by a cast, and prints it as a Step.
const char* markerText(Marker marker) {
    switch (marker) {
    case Marker::Step: return "🔵";
    case Marker::Success: return "✅";
    case Marker::Failure: return "❌";
    case Marker::Skipped: return "⚠️";
    }
    return "🔵";
}

// Bidirectional embeddings, overrides, isolates and marks: they reorder or hide the text after them.
bool isDirectionControl(char16_t c) {
    // The ranges are the embeddings and overrides U+202A..U+202E, the isolates U+2066..U+2069, the
    // two directional marks, and the Arabic letter mark.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

// Lower-case hexadecimal padded with zeros to `digits`; hex(0x1B, 2) gives "1b".
QString hex(uint value, int digits) { return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')); }

void writeLine(const QString& text) {
    // A function-local static, so it is created once, on first use, for all callers.
    static std::mutex mutex; // keeps lines from different jobs whole
    // Escaping and encoding happen before the lock is taken, so only the write and flush run under
    // it. The flush after every line makes each line appear at once.
    const QByteArray utf8 = printable(text).toUtf8() + '\n';
    std::lock_guard lock(mutex);
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fflush(stdout);
}

} // namespace

// Walks UTF-16 units. A valid high/low pair is copied whole before any other test, so an emoji
// above U+FFFF survives while a lone surrogate falls through to the later branches.
QString printable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out.append(text[i]).append(text[i + 1]);
            ++i;
        } else if (c == u'\n') {
            out.append(QLatin1String("\\n"));
        } else if (c == u'\r') {
            out.append(QLatin1String("\\r"));
        } else if (c == u'\t') {
            out.append(QLatin1String("\\t"));
        } else if (c < 0x20 || c == 0x7F) {
            out.append(QLatin1String("\\x") + hex(c, 2));
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out.append(QLatin1String("\\x") + hex(c - 0xDC00, 2)); // a byte of a name that is not UTF-8
        } else if ((c >= 0x80 && c <= 0x9F) || QChar::isSurrogate(c) || isDirectionControl(c) || c == 0x2028
                   || c == 0x2029) {
            out.append(QLatin1String("\\u") + hex(c, 4));
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

void debug(Marker marker, const char* function, const QString& message) {
    writeLine(QString::fromUtf8(markerText(marker)) + QStringLiteral(" [DEBUG] ") + QString::fromUtf8(function)
              + QStringLiteral(" - ") + message);
}

void typed(Marker marker, const char* typeName, const QString& message) {
    writeLine(QString::fromUtf8(markerText(marker)) + QStringLiteral(" [") + QString::fromUtf8(typeName)
              + QStringLiteral("] ") + message);
}

void line(const QString& text) { writeLine(text); }

} // namespace kv::log
