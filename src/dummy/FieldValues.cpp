// SPDX-License-Identifier: MIT
// The values of CSV cells and JSON members: the document generator's own kinds (row number, flag,
// identifier, dates), everything else from the fake-data generator, and the cache that large documents draw
// from.
#include "dummy/DummyDocumentGenerator.h"

#include "Mimicore/Address.h"
#include "Mimicore/App.h"
#include "Mimicore/Bank.h"
#include "Mimicore/Business.h"
#include "Mimicore/Commerce.h"
#include "Mimicore/Company.h"
#include "Mimicore/DateFormatter.h"
#include "Mimicore/Gender.h"
#include "Mimicore/Internet.h"
#include "Mimicore/Lorem.h"
#include "Mimicore/Name.h"
#include "Mimicore/Number.h"
#include "Mimicore/PhoneNumber.h"
#include "platform/Quitting.h"
#include "platform/UuidText.h"

#include <QSet>
#include <QUuid>

namespace kv {
namespace {

using Kind = FieldDataType;

QString text(const std::string& value) { return QString::fromStdString(value); }
QString doubleText(double value) { return QString::fromLatin1(documenttext::shortestDouble(value)); }
QString floatText(float value) { return QString::fromLatin1(documenttext::shortestFloat(value)); }

// Kinds whose every cell must be its own: the row number and a fresh identifier.
bool neverCached(Kind kind) { return kind == Kind::integerAutoIncrement || kind == Kind::uuid; }

QString coordinateText(const mimicore::Faker::Address::Coordinate& point) {
    return doubleText(point.latitude) + u',' + doubleText(point.longitude);
}

// Reads a number the way the cache wrote it; 0 when the text is not one.
double readDouble(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

QDateTime DummyDocumentGenerator::randomDate() {
    return QDateTime::fromMSecsSinceEpoch(m_recentInstants.draw(faker().random()));
}

QString DummyDocumentGenerator::randomDateTimeString() {
    return RecentInstants::localDateTime(m_recentInstants.draw(faker().random()));
}

QString DummyDocumentGenerator::fakeValue(const FieldSchema& field, qint64 row) {
    const mimicore::Faker& f = faker();
    switch (field.dataType) {
    case Kind::integerAutoIncrement: return QString::number(row);
    case Kind::boolean: return f.random().coin() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::uuid: return uuidText(QUuid::createUuid());
    case Kind::datetimeDate: return RecentInstants::localDate(m_recentInstants.draw(f.random()));
    case Kind::datetimeTime: return RecentInstants::localTime(m_recentInstants.draw(f.random()));
    case Kind::datetimeDateTime: return randomDateTimeString();
    case Kind::datetimeTimestamp: return RecentInstants::epochSeconds(m_recentInstants.draw(f.random()));
    case Kind::datetimeIso8601: return RecentInstants::isoUtc(m_recentInstants.draw(f.random()));
    case Kind::addressStreetAddress: return text(f.address().streetAddress(false));
    case Kind::addressStreetName: return text(f.address().streetName());
    case Kind::addressBuildingNumber: return text(f.address().buildingNumber());
    case Kind::addressCity: return text(f.address().city());
    case Kind::addressState: return text(f.address().state());
    case Kind::addressStateAbbreviation: return text(f.address().stateAbbreviation());
    case Kind::addressCountry: return text(f.address().country());
    case Kind::addressCountryCode: return text(f.address().countryCode());
    case Kind::addressZipCode: return text(f.address().zipCode({}));
    case Kind::addressCounty: return text(f.address().county());
    case Kind::addressTimeZone: return text(f.address().timeZone());
    case Kind::addressLatitude: return doubleText(f.address().latitude());
    case Kind::addressLongitude: return doubleText(f.address().longitude());
    case Kind::addressCoordinate: {
        // Around a random centre, its latitude drawn first.
        const double latitude = f.address().latitude();
        const double longitude = f.address().longitude();
        return coordinateText(f.address().coordinate(100, latitude, longitude));
    }
    case Kind::nameFirstName: return text(f.name().firstName());
    case Kind::nameLastName: return text(f.name().lastName());
    case Kind::nameFullName: return text(f.name().fullName());
    case Kind::namePrefix: return text(f.name().prefix());
    case Kind::nameSuffix: return text(f.name().suffix());
    case Kind::nameTitle: return text(f.name().title());
    case Kind::internetEmail: return text(f.internet().email());
    case Kind::internetUrl: return text(f.internet().url());
    case Kind::internetUsername: return text(f.internet().username(std::nullopt));
    case Kind::internetDomainName: return text(f.internet().domainName(true));
    case Kind::internetDomainWord: return text(f.internet().domainWord(true));
    case Kind::internetDomainSuffix: return text(f.internet().domainSuffix());
    case Kind::internetPassword: return text(f.internet().password(8, 16));
    case Kind::internetIpV4Address: return text(f.internet().ipV4Address());
    case Kind::internetIpV6Address: return text(f.internet().ipV6Address());
    case Kind::internetHashtag: return text(f.internet().hashtag());
    case Kind::phonePhoneNumber: return text(f.phoneNumber().phoneNumber());
    case Kind::phoneCellPhone: return text(f.phoneNumber().cellPhone());
    case Kind::phoneAreaCode: return text(f.phoneNumber().areaCode());
    case Kind::phoneExchangeCode: return text(f.phoneNumber().exchangeCode());
    case Kind::phoneSubscriberNumber: return text(f.phoneNumber().subscriberNumber());
    case Kind::businessCreditCardNumber: return text(f.business().creditCardNumber());
    case Kind::businessCreditCardType: return text(f.business().creditCardType());
    case Kind::businessCreditCardExpiryDate:
        return text(mimicore::DateFormatter().string(f.business().creditCardExpiryDate()));
    case Kind::companyName: return text(f.company().name());
    case Kind::companySuffix: return text(f.company().suffix());
    case Kind::companyCatchPhrase: return text(f.company().catchPhrase());
    case Kind::companyBs: return text(f.company().bs());
    case Kind::loremWord: return text(f.lorem().word());
    case Kind::loremWords: return text(f.lorem().words(5));
    case Kind::loremSentence: return text(f.lorem().sentence(4));
    case Kind::loremSentences: return text(f.lorem().sentences(3));
    case Kind::loremParagraph: return text(f.lorem().sentences(3));
    // A blank line between paragraphs in a cell, where the lorem text has a single line feed.
    case Kind::loremParagraphs: return text(f.lorem().paragraphs(3)).replace(u'\n', QStringLiteral("\n\n"));
    case Kind::loremCharacter: return text(f.lorem().character());
    case Kind::loremCharacters: return text(f.lorem().characters(100));
    case Kind::numberRandomInt: return QString::number(f.number().randomInt(0, 1000));
    case Kind::numberRandomFloat: return floatText(f.number().randomFloat(0, 1000));
    case Kind::numberRandomDouble: return doubleText(f.number().randomDouble(0, 1000));
    case Kind::numberRandomCGFloat: return doubleText(f.number().randomCGFloat(0, 1000));
    case Kind::commerceColor: return text(f.commerce().color());
    case Kind::commerceDepartment: return text(f.commerce().department(3, false));
    case Kind::commerceProductName: return text(f.commerce().productName());
    case Kind::commercePrice: return doubleText(f.commerce().price());
    case Kind::appName: return text(f.app().name());
    case Kind::appVersion: return text(f.app().version());
    case Kind::appAuthor: return text(f.app().author());
    case Kind::genderType: return text(f.gender().type());
    case Kind::genderBinaryType: return text(f.gender().binaryType());
    case Kind::bankName: return text(f.bank().name());
    case Kind::bankSwiftBic: return text(f.bank().swiftBic());
    case Kind::bankIban: return text(f.bank().iban());
    case Kind::bankBban: return text(f.bank().bban());
    }
    return QString();
}

DummyJsonValue DummyDocumentGenerator::typedFakeValue(const FieldSchema& field, qint64 row) {
    const mimicore::Faker& f = faker();
    switch (field.dataType) {
    case Kind::addressLatitude: return f.address().latitude();
    case Kind::addressLongitude: return f.address().longitude();
    case Kind::numberRandomInt: return qint64(f.number().randomInt(0, 1000));
    case Kind::numberRandomFloat: return f.number().randomFloat(0, 1000);
    case Kind::numberRandomDouble: return f.number().randomDouble(0, 1000);
    case Kind::numberRandomCGFloat: return f.number().randomCGFloat(0, 1000);
    case Kind::commercePrice: return f.commerce().price();
    // The lorem text as it comes, a single line feed between paragraphs.
    case Kind::loremParagraphs: return text(f.lorem().paragraphs(3));
    default: return typedCachedValue(fakeValue(field, row), field.dataType);
    }
}

DummyJsonValue DummyDocumentGenerator::typedCachedValue(const QString& value, FieldDataType kind) {
    switch (kind) {
    case Kind::addressLatitude:
    case Kind::addressLongitude:
    case Kind::numberRandomDouble:
    case Kind::numberRandomCGFloat:
    case Kind::commercePrice:
        return readDouble(value);
    case Kind::numberRandomInt:
    case Kind::datetimeTimestamp: {
        bool ok = false;
        const qint64 number = value.toLongLong(&ok, 10);
        return ok ? number : qint64(0);
    }
    case Kind::numberRandomFloat: {
        bool ok = false;
        const float number = value.toFloat(&ok);
        return ok ? number : 0.0f;
    }
    case Kind::boolean: return value == QLatin1String("true");
    case Kind::addressCoordinate: {
        const qsizetype comma = value.indexOf(u',');
        const QString latitude = comma < 0 ? value : value.left(comma);
        const QString longitude = comma < 0 ? QString() : value.mid(comma + 1);
        return DummyCoordinate{readDouble(latitude), readDouble(longitude)};
    }
    default: return value;
    }
}

DummyJsonValue DummyDocumentGenerator::jsonValue(const FieldSchema& field, qint64 row) {
    const Kind kind = field.dataType;
    if (!neverCached(kind) && m_valueCache.contains(kind))
        return typedCachedValue(cachedValue(kind), kind);
    switch (kind) {
    case Kind::integerAutoIncrement: return row;
    case Kind::boolean: return faker().random().coin();
    case Kind::addressCoordinate: {
        const auto point = faker().address().coordinate(100, 0, 0);
        return DummyCoordinate{point.latitude, point.longitude};
    }
    case Kind::uuid:
    case Kind::datetimeDate:
    case Kind::datetimeTime:
    case Kind::datetimeDateTime:
    case Kind::datetimeTimestamp:
    case Kind::datetimeIso8601:
        return typedCachedValue(fakeValue(field, row), kind);
    default: return typedFakeValue(field, row);
    }
}

QString DummyDocumentGenerator::csvValue(const FieldSchema& field, qint64 row) {
    if (!neverCached(field.dataType) && m_valueCache.contains(field.dataType))
        return cachedValue(field.dataType);
    return fakeValue(field, row);
}

QString DummyDocumentGenerator::cachedValue(FieldDataType kind) {
    const auto found = m_valueCache.constFind(kind);
    if (found != m_valueCache.constEnd() && !found->isEmpty())
        return found->at(qsizetype(faker().random().below(std::uint64_t(found->size()))));
    return fakeValue(FieldSchema(QStringLiteral("dummy"), kind), 0);
}

void DummyDocumentGenerator::prewarmValueCache(const QList<FieldSchema>& fields, const QString& path) {
    m_valueCache.clear();
    QSet<FieldDataType> kinds;
    for (const FieldSchema& field : fields) {
        if (!neverCached(field.dataType))
            kinds.insert(field.dataType);
    }
    for (const FieldDataType kind : std::as_const(kinds)) {
        const FieldSchema placeholder(QStringLiteral("dummy"), kind);
        QList<QString> values;
        values.reserve(valueCacheSize);
        for (int i = 0; i < valueCacheSize; ++i) {
            // Thousands of values of the slower kinds take a while: a quit does not wait for them.
            quitting::checkWriting(path);
            values.append(fakeValue(placeholder, 0));
        }
        m_valueCache.insert(kind, std::move(values));
    }
}

} // namespace kv
