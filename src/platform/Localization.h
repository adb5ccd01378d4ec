// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QCoreApplication;

namespace kv {

// The text the user sees for a localisation key; the key itself when no text exists.
QString L(const char* key);
QString L(const QString& key);

// Loads the compiled string tables into the application. Call once, after the application object exists.
void installTranslations(QCoreApplication& app);

} // namespace kv
