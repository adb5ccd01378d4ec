// SPDX-License-Identifier: MIT
#pragma once

#include "schema/OrderedJson.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kv {

// The documents the dummy file generator writes. The raw value ("CSV") is the stored, case-sensitive identity:
// the dummy tool's setting, the key of saved schemas and of the per-format schema selection. Only CSV and
// JSON documents are filled from a schema; the others are written to a byte size.
enum class DummyDocumentFormat { txt, csv, json, docx, pdf };

inline constexpr std::array<DummyDocumentFormat, 5> allDummyDocumentFormats{
    DummyDocumentFormat::txt, DummyDocumentFormat::csv, DummyDocumentFormat::json, DummyDocumentFormat::docx,
    DummyDocumentFormat::pdf};

QString rawValue(DummyDocumentFormat format);
// Exact, case-sensitive match of a raw value; nothing for any other text.
std::optional<DummyDocumentFormat> dummyDocumentFormatFromRawValue(const QString& raw);
// "dummy_document_format_" and the raw value in lower case.
const char* displayNameKey(DummyDocumentFormat format);
QString displayName(DummyDocumentFormat format);
// Whether documents of this format are filled from a schema (CSV and JSON).
bool usesSchema(DummyDocumentFormat format);

// JSON form: the raw value as a string. Decoding throws SchemaCodingError for any other value.
OrderedJson encodeDummyDocumentFormat(DummyDocumentFormat format);
DummyDocumentFormat decodeDummyDocumentFormat(const QJsonValue& value, const QStringList& codingPath = {});

inline size_t qHash(DummyDocumentFormat format, size_t seed = 0) noexcept { return static_cast<size_t>(format) ^ seed; }

} // namespace kv
