// SPDX-License-Identifier: MIT
#pragma once

#include <QLatin1Char>
#include <QString>
#include <QStringList>

namespace kv::test {

// Forty names as cameras, numbering tools and banner exports make them: each differs from its neighbours only in
// its last digits, deep in or at the end of a long number.
inline QStringList cameraAndNumberedNames() {
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        names << QStringLiteral("IMG2024051714325%1.png").arg(i)
              << QStringLiteral("IMG_20240517_1432%1.jpg").arg(3 + 8 * i, 2, 10, QLatin1Char('0'))
              << QStringLiteral("x_12345678901%1.png").arg(20 + 7 * i)
              << QStringLiteral("banner-hero-v2-2048x1024-%1.png").arg(i + 1, 4, 10, QLatin1Char('0'));
    }
    return names;
}

} // namespace kv::test
