// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kv {

// Texts typed or stored on different systems may arrive composed or decomposed ("é" as one or two code points);
// both spell the same text (schema names, the error of a failed file).
inline bool canonicallyEqual(const QString& a, const QString& b) {
    return a == b || a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

} // namespace kv
