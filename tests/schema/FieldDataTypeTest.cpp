// SPDX-License-Identifier: MIT
#include "schema/FieldDataType.h"

#include "SchemaTestSupport.h"

#include "platform/Localization.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using kv::FieldDataType;
using namespace kv::test;

namespace {

// Tests the 75 field data kinds. Each kind is encoded as a JSON object with one member named after
// its case name and an empty object as the value, decoded back, and mapped to a localisation key
// and its display text. Case names and keys are checked for a few fixed spellings, then against a
// rule derived from each case name. The menu order is checked as a fixed rearrangement of
// declaration order. Malformed kind objects must fail with a type mismatch whose path starts with
// the prefix the caller passed in.
TEST(FieldDataType, EveryKindRoundTripsThroughItsOneMemberObject) {
    QSet<QString> names;
    for (const FieldDataType type : kv::allFieldDataTypes()) {
        const QString name = kv::caseName(type);
        names.insert(name);
        const kv::OrderedJson encoded = kv::encodeFieldDataType(type);
        // For example, boolean encodes as {"boolean":{}}.
        EXPECT_EQ(compact(encoded), QStringLiteral("{\"%1\":{}}").arg(name));
        EXPECT_EQ(kv::decodeFieldDataType(reread(encoded)), type) << name.toStdString();
        EXPECT_EQ(kv::fieldDataTypeFromCaseName(name), type);
    }
    // 75 entries in the set means the case names are all distinct and there are 75 of them.
    EXPECT_EQ(names.size(), 75);
}

TEST(FieldDataType, CaseNamesAndKeysFollowTheirFixedSpelling) {
    struct Case {
        FieldDataType type;
        const char* name;
        const char* key;
    } cases[] = {
        {FieldDataType::integerAutoIncrement, "integerAutoIncrement", "schema_field_type_integer_auto_increment"},
        {FieldDataType::datetimeIso8601, "datetimeIso8601", "schema_field_type_datetime_iso8601"},
        {FieldDataType::internetIpV4Address, "internetIpV4Address", "schema_field_type_internet_ipv4_address"},
        {FieldDataType::internetIpV6Address, "internetIpV6Address", "schema_field_type_internet_ipv6_address"},
        {FieldDataType::numberRandomCGFloat, "numberRandomCGFloat", "schema_field_type_number_random_cgfloat"},
        {FieldDataType::businessCreditCardExpiryDate, "businessCreditCardExpiryDate",
         "schema_field_type_business_credit_card_expiry_date"},
        {FieldDataType::bankBban, "bankBban", "schema_field_type_bank_bban"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kv::caseName(c.type), QLatin1String(c.name));
        // The acronym kinds keep "ipv4", "ipv6" and "cgfloat" whole instead of splitting them at
        // each capital.
        EXPECT_STREQ(kv::displayNameKey(c.type), c.key);
    }

    // All other keys split the case name before each capital; the three above with acronyms do not.
    const QSet<FieldDataType> irregular{FieldDataType::internetIpV4Address, FieldDataType::internetIpV6Address,
                                        FieldDataType::numberRandomCGFloat};
    QSet<QString> keys;
    for (const FieldDataType type : kv::allFieldDataTypes()) {
        const QString key = QLatin1String(kv::displayNameKey(type));
        keys.insert(key);
        if (irregular.contains(type))
            continue;
        QString expected = kv::caseName(type);
        // An underscore goes before each capital, then everything is lowered: "bankIban" becomes
        // "bank_Iban", then "schema_field_type_bank_iban".
        expected.replace(QRegularExpression(QStringLiteral("([A-Z])")), QStringLiteral("_\\1"));
        EXPECT_EQ(key, QStringLiteral("schema_field_type_") + expected.toLower());
    }
    // Counting the keys in a set shows that no two kinds share a key.
    EXPECT_EQ(keys.size(), 75);
}

TEST(FieldDataType, DisplayNameIsTheTextOfItsKey) {
    for (const FieldDataType type : kv::allFieldDataTypes()) {
        const QString shown = kv::displayName(type);
        EXPECT_EQ(shown, kv::L(kv::displayNameKey(type)));
        // Every kind has an English text, so none shows its bare key in the menu.
        EXPECT_NE(shown, QLatin1String(kv::displayNameKey(type)));
    }
}

TEST(FieldDataType, MenuOffersEveryKindOnceWithTextAndNumbersAfterTheFirstThree) {
    const auto& menu = kv::fieldDataTypeMenuOrder();
    const auto& declared = kv::allFieldDataTypes();
    // 75 distinct kinds in the menu shows that every kind appears in it.
    QSet<FieldDataType> seen(menu.begin(), menu.end());
    EXPECT_EQ(seen.size(), 75);

    // Menu position (from 1) of each declaration position: 0-2, then 50-61, then 3-49, then 62-74.
    for (int i = 0; i < 75; ++i) {
        // Traced: declaration 50 goes to position 4 (menu[3]), 61 to 15, 3 to 16, 49 to 62, and
        // from 62 on each kind keeps its own position.
        int position = 0;
        if (i <= 2)
            position = i + 1;
        else if (i >= 50 && i <= 61)
            position = i - 50 + 4;
        else if (i <= 49)
            position = i - 3 + 16;
        else
            position = i + 1;
        EXPECT_EQ(menu[position - 1], declared[i]) << "declaration " << i;
    }
    // These pin the concrete kinds at the edges of each moved block.
    EXPECT_EQ(menu[3], FieldDataType::loremWord);
    EXPECT_EQ(menu[14], FieldDataType::numberRandomCGFloat);
    EXPECT_EQ(menu[15], FieldDataType::datetimeDate);
    EXPECT_EQ(menu[61], FieldDataType::companyBs);
    EXPECT_EQ(menu[62], FieldDataType::commerceColor);
}

TEST(FieldDataType, DecodingToleratesExtraMembersOnlyBesideExactlyOneKind) {
    // Members inside the kind's value object, and top-level members that are not kind names, are
    // ignored as long as exactly one kind name is present.
    EXPECT_EQ(kv::decodeFieldDataType(json(R"({"boolean":{"inner":1,"more":[2]}})")), FieldDataType::boolean);
    EXPECT_EQ(kv::decodeFieldDataType(json(R"({"boolean":{},"colour":"red"})")), FieldDataType::boolean);
    EXPECT_EQ(kv::decodeFieldDataType(json(R"({"note":{},"bankIban":{}})")), FieldDataType::bankIban);
}

TEST(FieldDataType, MalformedKindsFailWithWhatWentWrong) {
    // Unknown names, names differing in letter case or by a space, and two kinds all count as the
    // wrong number of kinds. A known kind with a value that is not an object, or a value that is
    // not an object at all, gives a different mismatch.
    const QString wrongCount = QStringLiteral("Invalid number of keys found, expected one.");
    struct Case {
        const char* json;
        QString description; // empty: any type-mismatch description
    } cases[] = {
        {"{}", wrongCount},
        {R"({"notAKind":{}})", wrongCount},
        {R"({"Boolean":{}})", wrongCount},
        {R"({"boolean ":{}})", wrongCount},
        {R"({"boolean":{},"uuid":{}})", wrongCount},
        {R"({"boolean":true})", {}},
        {R"({"boolean":"yes"})", {}},
        {R"({"boolean":[]})", {}},
        {R"("boolean")", {}},
        {R"(["boolean"])", {}},
        {"null", {}},
        {"7", {}},
    };
    for (const Case& c : cases) {
        const auto failure =
            decodeFailure([&] { kv::decodeFieldDataType(json(c.json), {QStringLiteral("dataType")}); });
        ASSERT_TRUE(failure.has_value()) << c.json;
        EXPECT_EQ(failure->kind(), kv::SchemaCodingError::Kind::TypeMismatch) << c.json;
        EXPECT_EQ(failure->codingPath().first(), QStringLiteral("dataType")) << c.json;
        if (!c.description.isEmpty())
            EXPECT_EQ(failure->description(), c.description) << c.json;
        else
            EXPECT_NE(failure->description(), wrongCount) << c.json;
    }
}

} // namespace
