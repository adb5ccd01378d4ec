// SPDX-License-Identifier: MIT
#include "schema/DummyDocumentFormat.h"

#include "platform/Localization.h"
#include "schema/SchemaJson.h"

#include <nlohmann/json.hpp>

namespace kv {
namespace {

// Holds one row per format: the enumerator, its stored raw text and its translation id.
struct FormatInfo {
    DummyDocumentFormat format;
    const char* raw;
    const char* displayKey;
};

// Rows must stay in enum order, because info() picks a row by the enumerator's integer value and
// reads that index directly.
constexpr FormatInfo formatTable[] = {
    {DummyDocumentFormat::txt, "TXT", QT_TRID_NOOP("dummy_document_format_txt")},
    {DummyDocumentFormat::csv, "CSV", QT_TRID_NOOP("dummy_document_format_csv")},
    {DummyDocumentFormat::json, "JSON", QT_TRID_NOOP("dummy_document_format_json")},
    {DummyDocumentFormat::docx, "DOCX", QT_TRID_NOOP("dummy_document_format_docx")},
    {DummyDocumentFormat::pdf, "PDF", QT_TRID_NOOP("dummy_document_format_pdf")},
};

const FormatInfo& info(DummyDocumentFormat format) { return formatTable[static_cast<int>(format)]; }

} // namespace

QString rawValue(DummyDocumentFormat format) { return QString::fromLatin1(info(format).raw); }

// Scans the rows for an exact match: "CSV" gives csv, while "csv" gives nullopt.
std::optional<DummyDocumentFormat> dummyDocumentFormatFromRawValue(const QString& raw) {
    for (const FormatInfo& entry : formatTable) {
        if (raw == QLatin1String(entry.raw))
            return entry.format;
    }
    return std::nullopt;
}

const char* displayNameKey(DummyDocumentFormat format) { return info(format).displayKey; }
// Translates the same id that displayNameKey returns.
QString displayName(DummyDocumentFormat format) { return L(info(format).displayKey); }

bool usesSchema(DummyDocumentFormat format) {
    return format == DummyDocumentFormat::csv || format == DummyDocumentFormat::json;
}

// Encodes only the raw text, for example "PDF", which decodeDummyDocumentFormat reads back.
OrderedJson encodeDummyDocumentFormat(DummyDocumentFormat format) { return jsonString(rawValue(format)); }

// A non-string value fails in requireString. A string that matches no raw value throws
// DataCorrupted at the given path, with the text quoted in the message.
DummyDocumentFormat decodeDummyDocumentFormat(const QJsonValue& value, const QStringList& codingPath) {
    const QString raw = schemajson::requireString(value, codingPath);
    const std::optional<DummyDocumentFormat> format = dummyDocumentFormatFromRawValue(raw);
    if (!format)
        throw SchemaCodingError(
            SchemaCodingError::Kind::DataCorrupted, codingPath,
            QStringLiteral("Cannot initialize DummyDocumentFormat from invalid String value %1").arg(raw));
    return *format;
}

} // namespace kv
