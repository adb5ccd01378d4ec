// SPDX-License-Identifier: MIT
#include "dummy/DocumentText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kv::documenttext {
namespace {

template <typename Number>
QByteArray shortest(Number value) {
    if (!std::isfinite(value))
        return QByteArrayLiteral("null"); // JSON has no text for these; fake values never hold them
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QByteArray text(buffer, result.ptr - buffer);
    if (!text.contains('.') && !text.contains('e'))
        text += ".0";
    return text;
}

} // namespace

void appendCsvCell(const QString& value, QString& cell) {
    bool quote = false;
    for (const QChar c : value) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        cell += value;
        return;
    }
    cell += u'"';
    for (const QChar c : value) {
        if (c == u'"')
            cell += u'"';
        cell += c;
    }
    cell += u'"';
}

void appendJsonEscaped(const QString& text, QString& out) {
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        default:
            if (c.unicode() < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c.unicode()));
                out += QLatin1String(escaped);
            } else {
                out += c;
            }
        }
    }
}

QByteArray shortestDouble(double value) { return shortest(value); }
QByteArray shortestFloat(float value) { return shortest(value); }

void appendJsonValue(const DummyJsonValue& value, QByteArray& out, QString& scratch) {
    struct Writer {
        QByteArray& out;
        QString& scratch;
        void operator()(const QString& text) const {
            scratch.clear();
            appendJsonEscaped(text, scratch);
            out += '"';
            out += scratch.toUtf8();
            out += '"';
        }
        void operator()(qint64 number) const { out += QByteArray::number(number); }
        void operator()(double number) const { out += shortestDouble(number); }
        void operator()(float number) const { out += shortestFloat(number); }
        void operator()(bool flag) const { out += flag ? QByteArrayLiteral("true") : QByteArrayLiteral("false"); }
        void operator()(const DummyCoordinate& point) const {
            out += "{\"latitude\":" + shortestDouble(point.latitude) + ",\"longitude\":" +
                   shortestDouble(point.longitude) + '}';
        }
    };
    std::visit(Writer{out, scratch}, value);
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
