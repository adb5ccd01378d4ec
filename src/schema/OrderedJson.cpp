// SPDX-License-Identifier: MIT
#include "schema/OrderedJson.h"

#include <nlohmann/json.hpp>

namespace kv {

QByteArray compactJsonText(const OrderedJson& value) {
    // A text that is not UTF-8 cannot come from a QString; should one appear, it is written with U+FFFD rather
    // than failing the whole list.
    const std::string text = value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

OrderedJson jsonString(const QString& text) { return text.toStdString(); }

} // namespace kv
