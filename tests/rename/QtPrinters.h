// SPDX-License-Identifier: MIT
// Readable failure messages for Qt texts in these tests.
#pragma once

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
