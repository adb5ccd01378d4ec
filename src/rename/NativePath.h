// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

namespace kv {

// File names on Linux are bytes. Names written by older systems or cameras may hold bytes that are not UTF-8
// (café.jpg in Latin-1), and those are the names people most want to fix. The platform's path bytes keep each
// such byte as one unpaired surrogate (platform/PathBytes.h), so a name survives the trip into text and back,
// through the stored file list and into new names as well; these are what the rename tool adds to them.

// The path of a local file URL, byte for byte as the URL encodes it; empty for other URLs.
QString pathOfUrl(const QUrl& url);
// The text for showing a name: each raw byte as U+FFFD.
QString shownName(const QString& name);

} // namespace kv
