// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace kv {

// "Kestrovane" inside the user's Documents folder; none when the platform names no Documents folder.
// Not created here: each writer creates it right before writing.
std::optional<QString> defaultOutputFolder();

// The symbol name that stands for a file's kind ("photo.fill", "video.fill", "music.note",
// "archivebox.fill", "doc.text.fill", "doc.fill"): by the file's content type, else by its extension.
QString fileIconName(const QString& filePath);
QString fileIconNameForExtension(const QString& extension);

} // namespace kv
