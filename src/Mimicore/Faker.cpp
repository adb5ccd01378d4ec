// SPDX-License-Identifier: MIT
#include "Mimicore/Faker.h"

#include "Mimicore/Config.h"
#include "Mimicore/Mimicore.h"

namespace mimicore {

// Delegates with default Options: an empty random pointer, so a new shared source is made, and a
// default provider.
Faker::Faker(std::string locale) : Faker(std::move(locale), Options{}) {}

// The number generator gets a parser of its own for "en", which reads the locale file a second time.
Faker::Faker(std::string locale, Options options)
    : m_locale(std::move(locale)), m_random(options.random ? options.random : RandomSource::makeShared()),
      m_parser(std::make_shared<Parser>(m_locale, m_random, options.provider)),
      m_address(std::make_unique<Address>(m_parser)), m_app(std::make_unique<App>(m_parser)),
      m_business(std::make_unique<Business>(m_parser)), m_company(std::make_unique<Company>(m_parser)),
      m_commerce(std::make_unique<Commerce>(m_parser)), m_gender(std::make_unique<Gender>(m_parser)),
      m_internet(std::make_unique<Internet>(m_parser)), m_lorem(std::make_unique<Lorem>(m_parser)),
      m_name(std::make_unique<Name>(m_parser)), m_phoneNumber(std::make_unique<PhoneNumber>(m_parser)),
      m_number(std::make_unique<Number>(std::make_shared<Parser>(Config::baseLocale, m_random, options.provider))),
      m_bank(std::make_unique<Bank>(m_parser)) {}

// These are defined here, where every generator type is complete, because destroying or moving a
// unique_ptr needs its full type.
Faker::~Faker() = default;
// A moved-from Faker holds null parser and generator pointers, so its accessors must not be
// called.
Faker::Faker(Faker&&) noexcept = default;
Faker& Faker::operator=(Faker&&) noexcept = default;

void Faker::setLocale(std::string locale) {
    // An unchanged locale returns without reloading the parser.
    if (locale == m_locale)
        return;
    m_locale = std::move(locale);
    // Every generator but number holds this same parser, so this one call switches them all.
    m_parser->setLocale(m_locale);
}

} // namespace mimicore
