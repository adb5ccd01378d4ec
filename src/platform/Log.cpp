// SPDX-License-Identifier: MIT
#include "platform/Log.h"

#include <cstdio>
#include <mutex>

namespace kv::log {
namespace {

const char* markerText(Marker marker) {
    switch (marker) {
    case Marker::Step: return "🔵";
    case Marker::Success: return "✅";
    case Marker::Failure: return "❌";
    case Marker::Skipped: return "⚠️";
    }
    return "🔵";
}

void writeLine(const QString& text) {
    static std::mutex mutex; // keeps lines from different jobs whole
    const QByteArray utf8 = text.toUtf8();
    std::lock_guard lock(mutex);
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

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
