// SPDX-License-Identifier: MIT
#pragma once

#include "dummy/DummyDocumentGenerator.h"
#include "dummy/DummyFileService.h"
#include "Mimicore/Faker.h"

#include <QDir>
#include <QString>

#include <memory>
#include <string>

namespace kv::test {

// Locale data of a few words, with the characters that text formats must escape: commas, quotes, line
// feeds, carriage returns, a tab, a control character and the XML specials.
inline const std::string fixtureLocale = R"({"en": {"faker": {
    "lorem": {"words": ["alpha", "beta&gamma", "<delta>", "eps\u0001ilon", "it's", "\"zeta\""]},
    "name": {"first_name": ["Ann, Jr", "Bo \"B\"", "Cy\nDe", "Di\rEl", "Fa\tGo", "plain"],
             "last_name": ["Smith"], "prefix": ["Dr."], "suffix": ["III"],
             "title": {"descriptor": ["Lead"], "level": ["Data"], "job": ["Agent"]}},
    "address": {"city": ["Springfield"], "state": ["Ohio"], "country": ["Chad"], "postcode": ["#####"],
                "street_address": ["#{building_number} #{street_name}"], "building_number": ["##"],
                "street_name": ["Main Street"]},
    "internet": {"domain_suffix": ["com"]},
    "company": {"name": ["Acme"], "buzzwords": [["fast"], ["cheap"]], "bs": [["sell"], ["things"]]}
}}})";

// A fake-data generator over the fixture locale, repeatable by its seed.
inline std::unique_ptr<mimicore::Faker> fixtureFaker(std::uint64_t seed = 7) {
    mimicore::Faker::Options options;
    options.random = std::make_shared<mimicore::RandomSource>(seed);
    options.provider.storeLocaleData("en", fixtureLocale);
    return std::make_unique<mimicore::Faker>("en", std::move(options));
}

// A target that names files "<stem>_<number>.<extension>" in `folder`.
inline DummyOutputTarget numberedTarget(const QString& folder, const QString& stem, const QString& extension,
                                        qint64 first = 1) {
    return DummyOutputTarget{folder, first, [stem, extension](qint64 number) {
                                 return stem + u'_' + QString::number(number) + u'.' + extension;
                             }};
}

inline DummyOutputTarget fileIn(const QString& folder, const QString& name) {
    return DummyOutputTarget::exactly(QDir(folder).filePath(name));
}

} // namespace kv::test
