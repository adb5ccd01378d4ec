// SPDX-License-Identifier: MIT
#include "platform/ByteCountFormat.h"

#include <QLocale>

#include <cmath>

namespace kv {

// Each unit stops where its rounding would show 1000 of it, and the next unit takes over: 999,499
// bytes gives "999 KB", 999,500 gives "1.0 MB".
QString formatByteCount(std::int64_t bytes) {
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    const QLocale locale = QLocale::system();
    const double magnitude = std::fabs(static_cast<double>(bytes));
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
    // Below 1000 the count stays exact and unlocalized, with a leading "-" for a negative count;
    // only a count of exactly one takes "byte".
    if (magnitude < 1000.0)
        return sign + QString::number(static_cast<long long>(magnitude))
               + (magnitude == 1.0 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    if (magnitude < 999500.0)
        return sign + locale.toString(std::round(magnitude / 1e3), 'f', 0) + QStringLiteral(" KB");
    if (magnitude < 999950000.0)
        return sign + locale.toString(magnitude / 1e6, 'f', 1) + QStringLiteral(" MB");
    if (magnitude < 999995000000.0)
        return sign + locale.toString(magnitude / 1e9, 'f', 2) + QStringLiteral(" GB");
    return sign + locale.toString(magnitude / 1e12, 'f', 2) + QStringLiteral(" TB");
}

} // namespace kv
