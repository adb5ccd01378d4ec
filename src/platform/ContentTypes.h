// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace kv {

// The broad kind of a file's content, tested in this order: image, movie (video), audio, archive, PDF, text.
enum class ContentGroup { Image, Movie, Audio, Archive, Pdf, Text, Other };

// The kind of an existing file, from its name and content; none when the file cannot be read.
std::optional<ContentGroup> contentGroupOfFile(const QString& path);

} // namespace kv
