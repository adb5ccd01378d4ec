// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace kv {

// The JSON the schema types write. Its objects keep their members in the order they were inserted, so stored
// text reads "id", "name", ... in the order each type writes them; reading goes through Qt's order-free
// reader (schema/SchemaJson.h).
using OrderedJson = nlohmann::ordered_json;

// Compact UTF-8 text: no spaces, non-ASCII characters as they are.
QByteArray compactJsonText(const OrderedJson& value);
// A text as a JSON string value.
OrderedJson jsonString(const QString& text);

} // namespace kv
