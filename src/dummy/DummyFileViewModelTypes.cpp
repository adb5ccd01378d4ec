// SPDX-License-Identifier: MIT
#include "dummy/DummyFileViewModelTypes.h"

namespace kv {

// Image gives "dummy_type_image", and every other value gives "dummy_type_document". The text must
// match exactly what dummyFileTypeFromRaw compares against.
QString rawValue(DummyFileType type) {
    return type == DummyFileType::Image ? QStringLiteral("dummy_type_image") : QStringLiteral("dummy_type_document");
}

// Compares the text with each type's rawValue in turn, so the two directions cannot drift apart.
// Text that matches none, including a change of case, gives no value.
std::optional<DummyFileType> dummyFileTypeFromRaw(const QString& raw) {
    for (DummyFileType type : allDummyFileTypes())
        if (rawValue(type) == raw)
            return type;
    return std::nullopt;
}

QList<DummyFileType> allDummyFileTypes() { return {DummyFileType::Image, DummyFileType::Document}; }

QString rawValue(FileSizeUnit unit) { return unit == FileSizeUnit::Kb ? QStringLiteral("KB") : QStringLiteral("MB"); }

// The match is exact and case-sensitive: "kb" or " KB" gives no value.
std::optional<FileSizeUnit> fileSizeUnitFromRaw(const QString& raw) {
    if (raw == QLatin1String("KB"))
        return FileSizeUnit::Kb;
    if (raw == QLatin1String("MB"))
        return FileSizeUnit::Mb;
    return std::nullopt;
}

// Decimal factors, so a target of 5 MB is 5 × 1,000,000 = 5,000,000 bytes.
std::int64_t byteFactor(FileSizeUnit unit) { return unit == FileSizeUnit::Kb ? 1000 : 1000000; }

} // namespace kv
