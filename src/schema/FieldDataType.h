// SPDX-License-Identifier: MIT
#pragma once

#include "schema/OrderedJson.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

namespace kv {

// The kind of fake value one field of a generated CSV or JSON document holds. The first eight kinds (row
// number, flag, identifier, the five date and time kinds) are made by the document generator itself, the rest
// by the fake-data generator. Stored forms use the case name ("addressCity"), never the position, so the
// order here only fixes `allFieldDataTypes`.
enum class FieldDataType {
    integerAutoIncrement,
    boolean,
    uuid,
    datetimeDate,
    datetimeTime,
    datetimeDateTime,
    datetimeTimestamp,
    datetimeIso8601,
    addressStreetAddress,
    addressStreetName,
    addressBuildingNumber,
    addressCity,
    addressState,
    addressStateAbbreviation,
    addressCountry,
    addressCountryCode,
    addressZipCode,
    addressCounty,
    addressTimeZone,
    addressLatitude,
    addressLongitude,
    addressCoordinate,
    nameFirstName,
    nameLastName,
    nameFullName,
    namePrefix,
    nameSuffix,
    nameTitle,
    internetEmail,
    internetUrl,
    internetUsername,
    internetDomainName,
    internetDomainWord,
    internetDomainSuffix,
    internetPassword,
    internetIpV4Address,
    internetIpV6Address,
    internetHashtag,
    phonePhoneNumber,
    phoneCellPhone,
    phoneAreaCode,
    phoneExchangeCode,
    phoneSubscriberNumber,
    businessCreditCardNumber,
    businessCreditCardType,
    businessCreditCardExpiryDate,
    companyName,
    companySuffix,
    companyCatchPhrase,
    companyBs,
    loremWord,
    loremWords,
    loremSentence,
    loremSentences,
    loremParagraph,
    loremParagraphs,
    loremCharacter,
    loremCharacters,
    numberRandomInt,
    numberRandomFloat,
    numberRandomDouble,
    numberRandomCGFloat,
    commerceColor,
    commerceDepartment,
    commerceProductName,
    commercePrice,
    appName,
    appVersion,
    appAuthor,
    genderType,
    genderBinaryType,
    bankName,
    bankSwiftBic,
    bankIban,
    bankBban
};

inline constexpr std::size_t fieldDataTypeCount = 75;

// Every kind, in declaration order.
const std::array<FieldDataType, fieldDataTypeCount>& allFieldDataTypes();
// Every kind in the order the schema editor's kind menu offers them: the row number, flag and identifier,
// then the text and number kinds, then dates through company, then commerce through bank.
const std::array<FieldDataType, fieldDataTypeCount>& fieldDataTypeMenuOrder();

// The case name, as stored ("numberRandomCGFloat").
QString caseName(FieldDataType type);
// Exact, case-sensitive match of a case name; nothing for any other text.
std::optional<FieldDataType> fieldDataTypeFromCaseName(const QString& name);

// The kind's localisation key ("schema_field_type_address_city") and its text, looked up on every call.
const char* displayNameKey(FieldDataType type);
QString displayName(FieldDataType type);

// JSON form: an object whose one member, named by the case name, holds an empty object.
OrderedJson encodeFieldDataType(FieldDataType type);
// Reads a kind strictly: the value must be an object with exactly one member named by a case name (other
// members are ignored) holding an object. Throws SchemaCodingError; `codingPath` is where the value sits.
FieldDataType decodeFieldDataType(const QJsonValue& value, const QStringList& codingPath = {});

inline size_t qHash(FieldDataType type, size_t seed = 0) noexcept {
    return std::hash<int>{}(static_cast<int>(type)) ^ seed;
}

} // namespace kv
