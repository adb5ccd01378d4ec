// SPDX-License-Identifier: MIT
#include "workflows/FileItem.h"

#include "platform/CanonicalText.h"
#include "platform/UuidText.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace kv {

// States of different kinds are never equal, and two states of the same kind other than Failed
// always are. Two failures are equal only when canonicallyEqual accepts their messages.
bool ProcessingStatus::operator==(const ProcessingStatus& other) const {
    if (m_kind != other.m_kind)
        return false;
    if (m_kind != Kind::Failed)
        return true;
    return canonicallyEqual(m_error, other.m_error);
}

// The path is expected to be absolute: decodeItem refuses an entry whose path or sourceURLPath is
// not, so an item made from a relative path would not read back. Both paths start as the same
// value, and the name is the path's last component.
FileItem FileItem::forFile(const QString& absolutePath, std::int64_t size) {
    FileItem item;
    item.name = QFileInfo(absolutePath).fileName();
    item.path = absolutePath;
    item.sourceURLPath = absolutePath;
    item.size = size;
    return item;
}

namespace {

// Writes only the words decodeStatus reads. Pending and Processing share "pending", so a
// Processing entry comes back as Pending.
QJsonObject encodeStatus(const ProcessingStatus& status) {
    QJsonObject object;
    switch (status.kind()) {
    case ProcessingStatus::Kind::Pending:
    case ProcessingStatus::Kind::Processing: // a job cut short starts again after a restart
        object.insert(QStringLiteral("type"), QStringLiteral("pending"));
        break;
    case ProcessingStatus::Kind::Completed:
        object.insert(QStringLiteral("type"), QStringLiteral("completed"));
        break;
    case ProcessingStatus::Kind::Failed:
        object.insert(QStringLiteral("type"), QStringLiteral("failed"));
        object.insert(QStringLiteral("error"), status.errorMessage());
        break;
    }
    return object;
}

// Strict readers: each answers nothing when the value is missing, null or of the wrong kind.
std::optional<QString> readString(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A byte count: a JSON integer from 0 to 2^63-1. Qt keeps integer literals exactly; a fraction, an exponent
// beyond the range or a negative count makes the value unreadable.
std::optional<std::int64_t> readByteCount(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    // An integer literal within range arrives as LongLong and is taken exactly; only its sign is
    // checked, so -1 is refused.
    if (variant.typeId() == QMetaType::LongLong) {
        const qlonglong n = variant.toLongLong();
        return n >= 0 ? std::optional<std::int64_t>(n) : std::nullopt;
    }
    // Otherwise the value came as a double, as 1e3 or 12.0 do. 1e3 reads as 1000, while 2.5, NaN
    // and 1e19 are refused. The bound 2^63 is exactly representable as a double, hence the >=
    // test.
    const double d = value.toDouble();
    if (!std::isfinite(d) || d < 0 || d >= 9223372036854775808.0 || std::trunc(d) != d)
        return std::nullopt;
    return static_cast<std::int64_t>(d);
}

// An empty path is refused before QDir is asked.
bool isAbsolutePath(const QString& path) { return !path.isEmpty() && QDir::isAbsolutePath(path); }

std::optional<QUuid> readUuid(const QJsonObject& object) {
    // The id must be a string that uuidFromText accepts; a missing or non-string id fails here.
    const std::optional<QString> text = readString(object, QStringLiteral("id"));
    const std::optional<QUuid> id = text ? uuidFromText(*text) : std::nullopt;
    if (!id || id->isNull()) // the nil UUID identifies nothing
        return std::nullopt;
    return id;
}

// A status that is not an object, or has no string "type", makes the whole entry unreadable.
std::optional<ProcessingStatus> decodeStatus(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<QString> type = readString(object, QStringLiteral("type"));
    if (!type)
        return std::nullopt;
    if (*type == QLatin1String("completed"))
        return ProcessingStatus::completed();
    if (*type == QLatin1String("failed")) {
        // A failure without a string message is unreadable rather than read as a failure with an
        // empty message.
        const std::optional<QString> error = readString(object, QStringLiteral("error"));
        if (!error)
            return std::nullopt;
        return ProcessingStatus::failed(*error);
    }
    return ProcessingStatus::pending(); // "pending", "processing" and any unknown word
}

// Optional keys: missing or null reads as absent; any other kind of value is an error.
template <typename T, typename Read>
bool readOptional(const QJsonObject& object, const QString& key, std::optional<T>& out, Read read) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    // The reader's answer replaces out, so a present value the reader refuses leaves out empty and
    // returns false.
    out = read(value);
    return out.has_value();
}

// All six required fields must read, and both paths must be absolute. Any bad field refuses the
// whole entry instead of filling in a default.
std::optional<FileItem> decodeItem(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    FileItem item;
    const std::optional<QUuid> id = readUuid(object);
    const std::optional<QString> name = readString(object, QStringLiteral("name"));
    const std::optional<QString> path = readString(object, QStringLiteral("path"));
    const std::optional<QString> source = readString(object, QStringLiteral("sourceURLPath"));
    const std::optional<std::int64_t> size = readByteCount(object.value(QStringLiteral("size")));
    const std::optional<ProcessingStatus> status = decodeStatus(object.value(QStringLiteral("status")));
    if (!id || !name || !path || !source || !size || !status)
        return std::nullopt;
    if (!isAbsolutePath(*path) || !isAbsolutePath(*source))
        return std::nullopt;
    item.id = *id;
    item.name = *name;
    item.path = *path;
    item.sourceURLPath = *source;
    item.size = *size;
    item.status = *status;

    // Format names accept any string, empty included; only outputPath must also be absolute.
    const auto readText = [](const QJsonValue& v) { return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt; };
    const auto readAbsolutePath = [](const QJsonValue& v) {
        return v.isString() && isAbsolutePath(v.toString()) ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    // The first optional key that fails stops the reading, and the entry is refused.
    if (!readOptional(object, QStringLiteral("outputSize"), item.outputSize, readByteCount)
        || !readOptional(object, QStringLiteral("outputPath"), item.outputPath, readAbsolutePath)
        || !readOptional(object, QStringLiteral("originalFormat"), item.originalFormat, readText)
        || !readOptional(object, QStringLiteral("targetFormat"), item.targetFormat, readText))
        return std::nullopt;
    return item;
}

} // namespace

// Required keys are always written, and optional keys only when set, so an absent optional reads
// back absent. The compact JSON is what decodeItem reads back.
QByteArray encodeFileItem(const FileItem& item) {
    QJsonObject object;
    object.insert(QStringLiteral("id"), uuidText(item.id));
    object.insert(QStringLiteral("name"), item.name);
    object.insert(QStringLiteral("path"), item.path);
    object.insert(QStringLiteral("sourceURLPath"), item.sourceURLPath);
    object.insert(QStringLiteral("size"), static_cast<qint64>(item.size));
    object.insert(QStringLiteral("status"), encodeStatus(item.status));
    if (item.outputSize)
        object.insert(QStringLiteral("outputSize"), static_cast<qint64>(*item.outputSize));
    if (item.outputPath)
        object.insert(QStringLiteral("outputPath"), *item.outputPath);
    if (item.originalFormat)
        object.insert(QStringLiteral("originalFormat"), *item.originalFormat);
    if (item.targetFormat)
        object.insert(QStringLiteral("targetFormat"), *item.targetFormat);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray joinEncodedItems(const QList<QByteArray>& encodedItems) {
    // Reserves exactly what is written: two brackets, one comma between neighbours, and the
    // encoded bytes. Three 10-byte items give 2 + 2 + 30 = 34; an empty list gives 2, for "[]".
    qsizetype size = 2 + std::max<qsizetype>(encodedItems.size() - 1, 0);
    for (const QByteArray& encoded : encodedItems)
        size += encoded.size();
    QByteArray json;
    json.reserve(size);
    json += '[';
    // The entries are spliced in as they are, without parsing, so each must already be one JSON
    // value.
    for (qsizetype i = 0; i < encodedItems.size(); ++i) {
        if (i > 0)
            json += ',';
        json += encodedItems[i];
    }
    json += ']';
    return json;
}

QByteArray encodeFileList(const QList<FileItem>& items) {
    QList<QByteArray> encoded;
    encoded.reserve(items.size());
    for (const FileItem& item : items)
        encoded.append(encodeFileItem(item));
    return joinEncodedItems(encoded);
}

// All or nothing: a parse error, a document that is not an array, or any one unreadable element
// gives nullopt. An empty array gives an empty list.
std::optional<QList<FileItem>> decodeFileList(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<FileItem> items;
    const QJsonArray array = document.array();
    items.reserve(array.size());
    for (const QJsonValue& element : array) {
        std::optional<FileItem> item = decodeItem(element);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

// Reads one entry as encodeFileItem writes it; a parse error or a non-object document gives
// nullopt.
std::optional<FileItem> decodeFileItem(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return decodeItem(document.object());
}

} // namespace kv
