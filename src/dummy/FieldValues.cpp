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

// Reads the fake-data generator's std::string as UTF-8.
QString text(const std::string& value) { return QString::fromStdString(value); }

// Kinds whose every cell must be its own: the row number and a fresh identifier.
bool neverCached(Kind kind) { return kind == Kind::integerAutoIncrement || kind == Kind::uuid; }

// The lorem paragraphs with a blank line between them, where the lorem text has a single line feed.
void appendDoubleSpaced(const mimicore::Faker::Lorem& lorem, mimicore::TextBuffer& out) {
    // The position before the lorem text, so that only the newly appended part is rewritten.
    const std::size_t from = out.size();
    lorem.paragraphs(3, out);
    // A copy is needed because the view points into `out`, which is cut back and refilled below.
    const std::string paragraphs(out.view().substr(from));
    out.truncate(from);
    // Each line feed is written twice: "A\nB" becomes "A\n\nB".
    for (const char c : paragraphs) {
        out.push_back(c);
        if (c == '\n')
            out.push_back('\n');
    }
}

// Reads a number the way the cache wrote it; 0 when the text is not one.
double readDouble(const QString& text) {
    // "abc" or an empty string gives 0.0. This is also how a coordinate without a comma gets
    // longitude 0.
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

// An instant in milliseconds since the epoch, drawn from m_recentInstants with the faker's random
// source.
QDateTime DummyDocumentGenerator::randomDate() {
    return QDateTime::fromMSecsSinceEpoch(m_recentInstants.draw(faker().random()));
}

QString DummyDocumentGenerator::randomDateTimeString() {
    // The formatter writes into a byte buffer, which is read back as Latin-1.
    mimicore::TextBuffer text;
    RecentInstants::localDateTime(m_recentInstants.draw(faker().random()), text);
    return QString::fromLatin1(text.view());
}

// Appends one cell's CSV text to `out`. Each kind is one faker call or one of the generator's own
// formatters. `row` matters only to the auto-increment kind, and a kind with no case appends
// nothing.
void DummyDocumentGenerator::appendFakeValue(const FieldSchema& field, qint64 row, mimicore::TextBuffer& out) {
    const mimicore::Faker& f = faker();
    switch (field.dataType) {
    case Kind::integerAutoIncrement: documenttext::appendInteger(row, out); break;
    case Kind::boolean: out.append(f.random().coin() ? "true" : "false"); break;
    // The identifier comes from QUuid, not from the faker's random source, so every cell is new.
    // For the same reason neverCached keeps it out of the cache.
    case Kind::uuid: {
        const QByteArray id = uuidBytes(QUuid::createUuid());
        out.append(id.constData(), std::size_t(id.size()));
        break;
    }
    // All five date kinds draw one instant from the same source and differ only in how it is
    // written. The timestamp is written in seconds since the epoch.
    case Kind::datetimeDate: RecentInstants::localDate(m_recentInstants.draw(f.random()), out); break;
    case Kind::datetimeTime: RecentInstants::localTime(m_recentInstants.draw(f.random()), out); break;
    case Kind::datetimeDateTime: RecentInstants::localDateTime(m_recentInstants.draw(f.random()), out); break;
    case Kind::datetimeTimestamp: RecentInstants::epochSeconds(m_recentInstants.draw(f.random()), out); break;
    case Kind::datetimeIso8601: RecentInstants::isoUtc(m_recentInstants.draw(f.random()), out); break;
    case Kind::addressStreetAddress: f.address().streetAddress(false, out); break;
    case Kind::addressStreetName: f.address().streetName(out); break;
    case Kind::addressBuildingNumber: f.address().buildingNumber(out); break;
    case Kind::addressCity: f.address().city(out); break;
    case Kind::addressState: f.address().state(out); break;
    case Kind::addressStateAbbreviation: f.address().stateAbbreviation(out); break;
    case Kind::addressCountry: f.address().country(out); break;
    case Kind::addressCountryCode: f.address().countryCode(out); break;
    case Kind::addressZipCode: f.address().zipCode({}, out); break;
    case Kind::addressCounty: f.address().county(out); break;
    case Kind::addressTimeZone: f.address().timeZone(out); break;
    case Kind::addressLatitude: documenttext::appendShortest(f.address().latitude(), out); break;
    case Kind::addressLongitude: documenttext::appendShortest(f.address().longitude(), out); break;
    // The point lies within 100 of that centre and is written as "latitude,longitude" with no
    // space. typedCachedValue splits it at that comma.
    case Kind::addressCoordinate: {
        // Around a random centre, its latitude drawn first.
        const double latitude = f.address().latitude();
        const double longitude = f.address().longitude();
        const auto point = f.address().coordinate(100, latitude, longitude);
        documenttext::appendShortest(point.latitude, out);
        out.push_back(',');
        documenttext::appendShortest(point.longitude, out);
        break;
    }
    case Kind::nameFirstName: f.name().firstName(out); break;
    case Kind::nameLastName: f.name().lastName(out); break;
    case Kind::nameFullName: f.name().fullName(out); break;
    case Kind::namePrefix: f.name().prefix(out); break;
    case Kind::nameSuffix: f.name().suffix(out); break;
    case Kind::nameTitle: f.name().title(out); break;
    case Kind::internetEmail: f.internet().email(out); break;
    case Kind::internetUrl: f.internet().url(out); break;
    case Kind::internetUsername: f.internet().username(std::nullopt, out); break;
    case Kind::internetDomainName: f.internet().domainName(true, out); break;
    case Kind::internetDomainWord: f.internet().domainWord(true, out); break;
    case Kind::internetDomainSuffix: f.internet().domainSuffix(out); break;
    // The password is bounded by the arguments 8 and 16.
    case Kind::internetPassword: f.internet().password(8, 16, out); break;
    case Kind::internetIpV4Address: f.internet().ipV4Address(out); break;
    case Kind::internetIpV6Address: f.internet().ipV6Address(out); break;
    case Kind::internetHashtag: f.internet().hashtag(out); break;
    case Kind::phonePhoneNumber: f.phoneNumber().phoneNumber(out); break;
    case Kind::phoneCellPhone: f.phoneNumber().cellPhone(out); break;
    case Kind::phoneAreaCode: f.phoneNumber().areaCode(out); break;
    case Kind::phoneExchangeCode: f.phoneNumber().exchangeCode(out); break;
    case Kind::phoneSubscriberNumber: f.phoneNumber().subscriberNumber(out); break;
    case Kind::businessCreditCardNumber: f.business().creditCardNumber(out); break;
    case Kind::businessCreditCardType: f.business().creditCardType(out); break;
    case Kind::businessCreditCardExpiryDate: f.business().creditCardExpiryDate(out); break;
    case Kind::companyName: f.company().name(out); break;
    case Kind::companySuffix: f.company().suffix(out); break;
    case Kind::companyCatchPhrase: f.company().catchPhrase(out); break;
    case Kind::companyBs: f.company().bs(out); break;
    case Kind::loremWord: f.lorem().word(out); break;
    case Kind::loremWords: f.lorem().words(5, out); break;
    case Kind::loremSentence: f.lorem().sentence(4, out); break;
    case Kind::loremSentences: f.lorem().sentences(3, out); break;
    // A single paragraph is three sentences, the same text as loremSentences.
    case Kind::loremParagraph: f.lorem().sentences(3, out); break;
    // In CSV, paragraphs are separated by a blank line. JSON keeps the single line feed instead
    // (see appendFakeJson).
    case Kind::loremParagraphs: appendDoubleSpaced(f.lorem(), out); break;
    case Kind::loremCharacter: f.lorem().character(out); break;
    case Kind::loremCharacters: f.lorem().characters(100, out); break;
    // The random numbers are drawn between 0 and 1000. Fractional ones are written in their
    // shortest form.
    case Kind::numberRandomInt: documenttext::appendInteger(f.number().randomInt(0, 1000), out); break;
    case Kind::numberRandomFloat: documenttext::appendShortest(f.number().randomFloat(0, 1000), out); break;
    case Kind::numberRandomDouble: documenttext::appendShortest(f.number().randomDouble(0, 1000), out); break;
    case Kind::numberRandomCGFloat: documenttext::appendShortest(f.number().randomCGFloat(0, 1000), out); break;
    case Kind::commerceColor: f.commerce().color(out); break;
    case Kind::commerceDepartment: f.commerce().department(3, false, out); break;
    case Kind::commerceProductName: f.commerce().productName(out); break;
    case Kind::commercePrice: documenttext::appendShortest(f.commerce().price(), out); break;
    case Kind::appName: f.app().name(out); break;
    case Kind::appVersion: f.app().version(out); break;
    case Kind::appAuthor: f.app().author(out); break;
    case Kind::genderType: f.gender().type(out); break;
    case Kind::genderBinaryType: f.gender().binaryType(out); break;
    case Kind::bankName: f.bank().name(out); break;
    case Kind::bankSwiftBic: f.bank().swiftBic(out); break;
    case Kind::bankIban: f.bank().iban(out); break;
    case Kind::bankBban: f.bank().bban(out); break;
    }
}

// Builds the cell in a fresh buffer and decodes it as UTF-8. Cache filling and the typed paths go
// through here.
QString DummyDocumentGenerator::fakeValue(const FieldSchema& field, qint64 row) {
    mimicore::TextBuffer value;
    appendFakeValue(field, row, value);
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// Appends one JSON value straight into `out`. Booleans and numbers are written bare, a coordinate
// goes through appendJsonValue, and every other kind is quoted and escaped in place.
void DummyDocumentGenerator::appendFakeJson(const FieldSchema& field, qint64 row, mimicore::TextBuffer& out) {
    switch (field.dataType) {
    case Kind::boolean:
        out.append(faker().random().coin() ? "true" : "false");
        return;
    case Kind::addressCoordinate: {
        // Here the point is around (0, 0). The CSV coordinate is around a random centre instead.
        const auto point = faker().address().coordinate(100, 0, 0);
        documenttext::appendJsonValue(DummyCoordinate{point.latitude, point.longitude}, out);
        return;
    }
    // Numbers: their CSV text is their JSON text.
    case Kind::integerAutoIncrement:
    case Kind::datetimeTimestamp:
    case Kind::addressLatitude:
    case Kind::addressLongitude:
    case Kind::numberRandomInt:
    case Kind::numberRandomFloat:
    case Kind::numberRandomDouble:
    case Kind::numberRandomCGFloat:
    case Kind::commercePrice:
        // The text is not quoted, so each of these kinds must produce only a number.
        appendFakeValue(field, row, out);
        return;
    default: break;
    }
    out.push_back('"');
    // Recorded after the opening quote, so escapeJsonFrom leaves that quote alone and escapes only
    // the value.
    const std::size_t from = out.size();
    if (field.dataType == Kind::loremParagraphs)
        faker().lorem().paragraphs(3, out); // a single line feed between paragraphs, as the lorem text has it
    else
        appendFakeValue(field, row, out);
    // Escaping runs after the whole value is written, so quotes and line feeds inside lorem text
    // are covered too.
    documenttext::escapeJsonFrom(out, from);
    out.push_back('"');
}

// Number kinds return the drawn number itself, with no round trip through text. Any other kind is
// made as text and then typed by typedCachedValue. For example, a boolean's "true" becomes true
// and a timestamp's digits become a qint64.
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

// Turns cached or fresh text back into the value its kind is written as in JSON. Text that does
// not parse gives 0 of that type. Kinds not listed stay as text.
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
        // Base 10, so "012" reads as 12. Text beyond the qint64 range fails and gives 0.
        const qint64 number = value.toLongLong(&ok, 10);
        return ok ? number : qint64(0);
    }
    case Kind::numberRandomFloat: {
        bool ok = false;
        // Read as a float, so the value keeps float precision, as randomFloat gives it.
        const float number = value.toFloat(&ok);
        return ok ? number : 0.0f;
    }
    // Only the exact text "true" is true. Anything else, including "TRUE", is false.
    case Kind::boolean: return value == QLatin1String("true");
    case Kind::addressCoordinate: {
        // "12.5,-3" gives {12.5, -3}. With no comma, the whole text is the latitude and the
        // longitude is 0.
        const qsizetype comma = value.indexOf(u',');
        const QString latitude = comma < 0 ? value : value.left(comma);
        const QString longitude = comma < 0 ? QString() : value.mid(comma + 1);
        return DummyCoordinate{readDouble(latitude), readDouble(longitude)};
    }
    default: return value;
    }
}

// The typed counterpart of csvValue. A cached kind draws from the cache and is typed from its
// text. Other kinds are made fresh, and only the row number takes `row`.
DummyJsonValue DummyDocumentGenerator::jsonValue(const FieldSchema& field, qint64 row) {
    const Kind kind = field.dataType;
    // neverCached is checked first, so the row number and identifiers bypass the cache even if it
    // somehow holds them.
    if (!neverCached(kind) && m_valueCache.contains(kind))
        return typedCachedValue(cachedValue(kind), kind);
    switch (kind) {
    case Kind::integerAutoIncrement: return row;
    case Kind::boolean: return faker().random().coin();
    case Kind::addressCoordinate: {
        // As in appendFakeJson, the point is around (0, 0).
        const auto point = faker().address().coordinate(100, 0, 0);
        return DummyCoordinate{point.latitude, point.longitude};
    }
    // These kinds exist only as text, so they are formatted first and then typed. The timestamp
    // becomes a qint64, and the rest stay strings.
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

// Each cached kind draws from its prewarmed list. Without prewarmValueCache every cell is made
// fresh, which is slower but gives the same kinds of text.
QString DummyDocumentGenerator::csvValue(const FieldSchema& field, qint64 row) {
    if (!neverCached(field.dataType) && m_valueCache.contains(field.dataType))
        return cachedValue(field.dataType);
    return fakeValue(field, row);
}

QString DummyDocumentGenerator::cachedValue(FieldDataType kind) {
    const auto found = m_valueCache.constFind(kind);
    // The index comes from below(size). The non-empty check keeps that call from getting zero.
    if (found != m_valueCache.constEnd() && !found->isEmpty())
        return found->at(qsizetype(faker().random().below(std::uint64_t(found->size()))));
    // A missing or empty list falls back to one fresh value. The placeholder field and row 0 are
    // enough, since cached kinds ignore both.
    return fakeValue(FieldSchema(QStringLiteral("dummy"), kind), 0);
}

// Empties the cache first, so kinds of an earlier document never leak in. It then fills
// valueCacheSize values for each cacheable kind. Call it before the rows are written; until then
// every cell is generated.
void DummyDocumentGenerator::prewarmValueCache(const QList<FieldSchema>& fields, const QString& path) {
    m_valueCache.clear();
    QSet<FieldDataType> kinds;
    // The QSet means that several fields of one kind fill a single list, which they then share.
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
        // A kind enters the cache only once its whole list is built, so the cache never holds a
        // partial list.
        m_valueCache.insert(kind, std::move(values));
    }
}

} // namespace kv
