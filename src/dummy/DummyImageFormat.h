// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kv {

// The encodings of placeholder images. The raw text ("PNG", "JPEG") is also the stored form of the setting.
enum class DummyImageFormat { Png, Jpeg };

QString rawValue(DummyImageFormat format);
std::optional<DummyImageFormat> dummyImageFormatFromRaw(const QString& raw);
const QList<DummyImageFormat>& allDummyImageFormats();
// "png" or "jpg".
QString fileExtension(DummyImageFormat format);

} // namespace kv
