// SPDX-License-Identifier: MIT
#include "schema/FieldDataType.h"

#include "platform/Localization.h"
#include "schema/SchemaJson.h"

#include <nlohmann/json.hpp>

#include <QHash>

namespace kv {
namespace {

// Holds one row per kind: the enumerator, its camelCase case name (which is the JSON key), and its
// translation id.
struct KindInfo {
    FieldDataType type;
    const char* caseName;
    const char* displayKey;
};

// Keys are written out rather than derived from the case names: three of them (IPv4, IPv6, CGFloat) do not
// follow the split-at-capitals rule, and stored translations depend on these exact texts.
constexpr KindInfo kindTable[] = {
    {FieldDataType::integerAutoIncrement, "integerAutoIncrement",
     QT_TRID_NOOP("schema_field_type_integer_auto_increment")},
    {FieldDataType::boolean, "boolean", QT_TRID_NOOP("schema_field_type_boolean")},
    {FieldDataType::uuid, "uuid", QT_TRID_NOOP("schema_field_type_uuid")},
    {FieldDataType::datetimeDate, "datetimeDate", QT_TRID_NOOP("schema_field_type_datetime_date")},
    {FieldDataType::datetimeTime, "datetimeTime", QT_TRID_NOOP("schema_field_type_datetime_time")},
    {FieldDataType::datetimeDateTime, "datetimeDateTime", QT_TRID_NOOP("schema_field_type_datetime_date_time")},
    {FieldDataType::datetimeTimestamp, "datetimeTimestamp", QT_TRID_NOOP("schema_field_type_datetime_timestamp")},
    {FieldDataType::datetimeIso8601, "datetimeIso8601", QT_TRID_NOOP("schema_field_type_datetime_iso8601")},
    {FieldDataType::addressStreetAddress, "addressStreetAddress",
     QT_TRID_NOOP("schema_field_type_address_street_address")},
    {FieldDataType::addressStreetName, "addressStreetName", QT_TRID_NOOP("schema_field_type_address_street_name")},
    {FieldDataType::addressBuildingNumber, "addressBuildingNumber",
     QT_TRID_NOOP("schema_field_type_address_building_number")},
    {FieldDataType::addressCity, "addressCity", QT_TRID_NOOP("schema_field_type_address_city")},
    {FieldDataType::addressState, "addressState", QT_TRID_NOOP("schema_field_type_address_state")},
    {FieldDataType::addressStateAbbreviation, "addressStateAbbreviation",
     QT_TRID_NOOP("schema_field_type_address_state_abbreviation")},
    {FieldDataType::addressCountry, "addressCountry", QT_TRID_NOOP("schema_field_type_address_country")},
    {FieldDataType::addressCountryCode, "addressCountryCode", QT_TRID_NOOP("schema_field_type_address_country_code")},
    {FieldDataType::addressZipCode, "addressZipCode", QT_TRID_NOOP("schema_field_type_address_zip_code")},
    {FieldDataType::addressCounty, "addressCounty", QT_TRID_NOOP("schema_field_type_address_county")},
    {FieldDataType::addressTimeZone, "addressTimeZone", QT_TRID_NOOP("schema_field_type_address_time_zone")},
    {FieldDataType::addressLatitude, "addressLatitude", QT_TRID_NOOP("schema_field_type_address_latitude")},
    {FieldDataType::addressLongitude, "addressLongitude", QT_TRID_NOOP("schema_field_type_address_longitude")},
    {FieldDataType::addressCoordinate, "addressCoordinate", QT_TRID_NOOP("schema_field_type_address_coordinate")},
    {FieldDataType::nameFirstName, "nameFirstName", QT_TRID_NOOP("schema_field_type_name_first_name")},
    {FieldDataType::nameLastName, "nameLastName", QT_TRID_NOOP("schema_field_type_name_last_name")},
    {FieldDataType::nameFullName, "nameFullName", QT_TRID_NOOP("schema_field_type_name_full_name")},
    {FieldDataType::namePrefix, "namePrefix", QT_TRID_NOOP("schema_field_type_name_prefix")},
    {FieldDataType::nameSuffix, "nameSuffix", QT_TRID_NOOP("schema_field_type_name_suffix")},
    {FieldDataType::nameTitle, "nameTitle", QT_TRID_NOOP("schema_field_type_name_title")},
    {FieldDataType::internetEmail, "internetEmail", QT_TRID_NOOP("schema_field_type_internet_email")},
    {FieldDataType::internetUrl, "internetUrl", QT_TRID_NOOP("schema_field_type_internet_url")},
    {FieldDataType::internetUsername, "internetUsername", QT_TRID_NOOP("schema_field_type_internet_username")},
    {FieldDataType::internetDomainName, "internetDomainName", QT_TRID_NOOP("schema_field_type_internet_domain_name")},
    {FieldDataType::internetDomainWord, "internetDomainWord", QT_TRID_NOOP("schema_field_type_internet_domain_word")},
    {FieldDataType::internetDomainSuffix, "internetDomainSuffix",
     QT_TRID_NOOP("schema_field_type_internet_domain_suffix")},
    {FieldDataType::internetPassword, "internetPassword", QT_TRID_NOOP("schema_field_type_internet_password")},
    {FieldDataType::internetIpV4Address, "internetIpV4Address",
     QT_TRID_NOOP("schema_field_type_internet_ipv4_address")},
    {FieldDataType::internetIpV6Address, "internetIpV6Address",
     QT_TRID_NOOP("schema_field_type_internet_ipv6_address")},
    {FieldDataType::internetHashtag, "internetHashtag", QT_TRID_NOOP("schema_field_type_internet_hashtag")},
    {FieldDataType::phonePhoneNumber, "phonePhoneNumber", QT_TRID_NOOP("schema_field_type_phone_phone_number")},
    {FieldDataType::phoneCellPhone, "phoneCellPhone", QT_TRID_NOOP("schema_field_type_phone_cell_phone")},
    {FieldDataType::phoneAreaCode, "phoneAreaCode", QT_TRID_NOOP("schema_field_type_phone_area_code")},
    {FieldDataType::phoneExchangeCode, "phoneExchangeCode", QT_TRID_NOOP("schema_field_type_phone_exchange_code")},
    {FieldDataType::phoneSubscriberNumber, "phoneSubscriberNumber",
     QT_TRID_NOOP("schema_field_type_phone_subscriber_number")},
    {FieldDataType::businessCreditCardNumber, "businessCreditCardNumber",
     QT_TRID_NOOP("schema_field_type_business_credit_card_number")},
    {FieldDataType::businessCreditCardType, "businessCreditCardType",
     QT_TRID_NOOP("schema_field_type_business_credit_card_type")},
    {FieldDataType::businessCreditCardExpiryDate, "businessCreditCardExpiryDate",
     QT_TRID_NOOP("schema_field_type_business_credit_card_expiry_date")},
    {FieldDataType::companyName, "companyName", QT_TRID_NOOP("schema_field_type_company_name")},
    {FieldDataType::companySuffix, "companySuffix", QT_TRID_NOOP("schema_field_type_company_suffix")},
    {FieldDataType::companyCatchPhrase, "companyCatchPhrase", QT_TRID_NOOP("schema_field_type_company_catch_phrase")},
    {FieldDataType::companyBs, "companyBs", QT_TRID_NOOP("schema_field_type_company_bs")},
    {FieldDataType::loremWord, "loremWord", QT_TRID_NOOP("schema_field_type_lorem_word")},
    {FieldDataType::loremWords, "loremWords", QT_TRID_NOOP("schema_field_type_lorem_words")},
    {FieldDataType::loremSentence, "loremSentence", QT_TRID_NOOP("schema_field_type_lorem_sentence")},
    {FieldDataType::loremSentences, "loremSentences", QT_TRID_NOOP("schema_field_type_lorem_sentences")},
    {FieldDataType::loremParagraph, "loremParagraph", QT_TRID_NOOP("schema_field_type_lorem_paragraph")},
    {FieldDataType::loremParagraphs, "loremParagraphs", QT_TRID_NOOP("schema_field_type_lorem_paragraphs")},
    {FieldDataType::loremCharacter, "loremCharacter", QT_TRID_NOOP("schema_field_type_lorem_character")},
    {FieldDataType::loremCharacters, "loremCharacters", QT_TRID_NOOP("schema_field_type_lorem_characters")},
    {FieldDataType::numberRandomInt, "numberRandomInt", QT_TRID_NOOP("schema_field_type_number_random_int")},
    {FieldDataType::numberRandomFloat, "numberRandomFloat", QT_TRID_NOOP("schema_field_type_number_random_float")},
    {FieldDataType::numberRandomDouble, "numberRandomDouble", QT_TRID_NOOP("schema_field_type_number_random_double")},
    {FieldDataType::numberRandomCGFloat, "numberRandomCGFloat",
     QT_TRID_NOOP("schema_field_type_number_random_cgfloat")},
    {FieldDataType::commerceColor, "commerceColor", QT_TRID_NOOP("schema_field_type_commerce_color")},
    {FieldDataType::commerceDepartment, "commerceDepartment", QT_TRID_NOOP("schema_field_type_commerce_department")},
    {FieldDataType::commerceProductName, "commerceProductName",
     QT_TRID_NOOP("schema_field_type_commerce_product_name")},
    {FieldDataType::commercePrice, "commercePrice", QT_TRID_NOOP("schema_field_type_commerce_price")},
    {FieldDataType::appName, "appName", QT_TRID_NOOP("schema_field_type_app_name")},
    {FieldDataType::appVersion, "appVersion", QT_TRID_NOOP("schema_field_type_app_version")},
    {FieldDataType::appAuthor, "appAuthor", QT_TRID_NOOP("schema_field_type_app_author")},
    {FieldDataType::genderType, "genderType", QT_TRID_NOOP("schema_field_type_gender_type")},
    {FieldDataType::genderBinaryType, "genderBinaryType", QT_TRID_NOOP("schema_field_type_gender_binary_type")},
    {FieldDataType::bankName, "bankName", QT_TRID_NOOP("schema_field_type_bank_name")},
    {FieldDataType::bankSwiftBic, "bankSwiftBic", QT_TRID_NOOP("schema_field_type_bank_swift_bic")},
    {FieldDataType::bankIban, "bankIban", QT_TRID_NOOP("schema_field_type_bank_iban")},
    {FieldDataType::bankBban, "bankBban", QT_TRID_NOOP("schema_field_type_bank_bban")},
};
// Checks only the row count. That the rows follow the enum's order, which info() and
// makeDeclarationOrder rely on, has to be kept by hand.
static_assert(std::size(kindTable) == fieldDataTypeCount);

// Picks a row by the enumerator's integer value, so row i must describe the enumerator whose value
// is i.
const KindInfo& info(FieldDataType type) { return kindTable[static_cast<int>(type)]; }

// Copies the table's type column, so allFieldDataTypes lists the kinds in table order. It is
// constexpr and runs at compile time.
constexpr std::array<FieldDataType, fieldDataTypeCount> makeDeclarationOrder() {
    std::array<FieldDataType, fieldDataTypeCount> order{};
    for (std::size_t i = 0; i < fieldDataTypeCount; ++i)
        order[i] = kindTable[i].type;
    return order;
}

// Declaration positions, in menu order: 0-2, 50-61, 3-49, 62-74.
constexpr std::array<FieldDataType, fieldDataTypeCount> makeMenuOrder() {
    std::array<FieldDataType, fieldDataTypeCount> order{};
    std::size_t next = 0;
    // Fills the next slots with rows first..last in turn. The four ranges hold 3 + 12 + 47 + 13 =
    // 75 rows, exactly the table's length, so every slot is written once: first the three rows
    // 0-2, then the lorem and number rows (50-61), then datetime through company (3-49), then
    // commerce, app, gender and bank (62-74). Adding a row means widening a range; otherwise a
    // slot keeps its value-initialised contents, the enumerator with value 0.
    const auto take = [&](int first, int last) {
        for (int i = first; i <= last; ++i)
            order[next++] = kindTable[i].type;
    };
    take(0, 2);
    take(50, 61);
    take(3, 49);
    take(62, 74);
    return order;
}

// Both arrays are computed at compile time and constant-initialised, so the references returned
// below can be used even from other static initialisers.
constexpr auto declarationOrder = makeDeclarationOrder();
constexpr auto menuOrder = makeMenuOrder();

} // namespace

const std::array<FieldDataType, fieldDataTypeCount>& allFieldDataTypes() { return declarationOrder; }
// Returns the same kinds as allFieldDataTypes, rearranged for menus.
const std::array<FieldDataType, fieldDataTypeCount>& fieldDataTypeMenuOrder() { return menuOrder; }

// The case name is also the single key of the JSON form. Renaming a table entry therefore changes
// what encodeFieldDataType writes and what decodeFieldDataType accepts.
QString caseName(FieldDataType type) { return QString::fromLatin1(info(type).caseName); }

// The lookup table is built on the first call and then kept. The match is exact and
// case-sensitive, so "addressCity" gives addressCity while "AddressCity" gives nullopt.
std::optional<FieldDataType> fieldDataTypeFromCaseName(const QString& name) {
    static const QHash<QString, FieldDataType> byName = [] {
        QHash<QString, FieldDataType> names;
        for (const KindInfo& entry : kindTable)
            names.insert(QString::fromLatin1(entry.caseName), entry.type);
        return names;
    }();
    const auto found = byName.constFind(name);
    if (found == byName.constEnd())
        return std::nullopt;
    return *found;
}

// Returns the untranslated id, because QT_TRID_NOOP in the table leaves the text unchanged.
const char* displayNameKey(FieldDataType type) { return info(type).displayKey; }
QString displayName(FieldDataType type) { return L(info(type).displayKey); }

// Writes one member whose key is the case name and whose value is an empty object, for example
// {"addressCity": {}}. toStdString converts the key to UTF-8.
OrderedJson encodeFieldDataType(FieldDataType type) {
    OrderedJson object = OrderedJson::object();
    object[caseName(type).toStdString()] = OrderedJson::object();
    return object;
}

// Keys that are not case names are skipped, but exactly one recognised key must be present.
// {"boolean": {}, "note": 1} decodes to boolean, while {} or {"boolean": {}, "uuid": {}} throws
// TypeMismatch.
FieldDataType decodeFieldDataType(const QJsonValue& value, const QStringList& codingPath) {
    const QJsonObject object = schemajson::requireObject(value, codingPath);
    std::optional<FieldDataType> found;
    QString foundName;
    int recognised = 0;
    // Loops over every key rather than stopping at the first match, so a second recognised key is
    // still counted. found and foundName keep the last match, which is the only one once the count
    // check passes.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (const std::optional<FieldDataType> type = fieldDataTypeFromCaseName(it.key())) {
            ++recognised;
            found = type;
            foundName = it.key();
        }
    }
    // The error is raised at the path of the object itself, not at any of its members.
    if (recognised != 1)
        throw SchemaCodingError(SchemaCodingError::Kind::TypeMismatch, codingPath,
                                QStringLiteral("Invalid number of keys found, expected one."));
    // The case carries no payload, but its value must still be an object (whose members are ignored).
    schemajson::requireObject(object.value(foundName), codingPath + QStringList{foundName});
    // found is always set here, since exactly one key was recognised.
    return *found;
}

} // namespace kv
