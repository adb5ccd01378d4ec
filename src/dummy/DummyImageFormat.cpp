// SPDX-License-Identifier: MIT
#include "dummy/DummyImageFormat.h"

namespace kv {

// Jpeg gives "JPEG", and any other format gives "PNG".
QString rawValue(DummyImageFormat format) {
    return format == DummyImageFormat::Jpeg ? QStringLiteral("JPEG") : QStringLiteral("PNG");
}

// Matches through rawValue, so lower-case "png" gives no value.
std::optional<DummyImageFormat> dummyImageFormatFromRaw(const QString& raw) {
    for (const DummyImageFormat format : allDummyImageFormats()) {
        if (rawValue(format) == raw)
            return format;
    }
    return std::nullopt;
}

const QList<DummyImageFormat>& allDummyImageFormats() {
    // Built once on the first call and returned by reference. The order is Png, then Jpeg.
    static const QList<DummyImageFormat> all{DummyImageFormat::Png, DummyImageFormat::Jpeg};
    return all;
}

// The extension is "jpg", three letters, and not the raw value lower-cased.
QString fileExtension(DummyImageFormat format) {
    return format == DummyImageFormat::Jpeg ? QStringLiteral("jpg") : QStringLiteral("png");
}

} // namespace kv
