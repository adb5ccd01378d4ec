// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Parser.h"
#include "Mimicore/RandomSource.h"

#include <memory>
#include <string>

namespace mimicore {

// The fake-data generator: one parser of the locale data and one generator object per subject. Made once per
// document generator and used by one thread at a time.
class Faker {
public:
    class Generator;
    class Address;
    class App;
    class Business;
    class Company;
    class Commerce;
    class Gender;
    class Internet;
    class Lorem;
    class Name;
    class PhoneNumber;
    class Number;
    class Bank;

    // What a test or an embedder may supply: a seeded random source, a provider already holding locale bytes.
    struct Options {
        std::shared_ptr<RandomSource> random;
        Provider provider;
    };

    explicit Faker(std::string locale = "en");
    Faker(std::string locale, Options options);
    ~Faker();
    Faker(Faker&&) noexcept;
    Faker& operator=(Faker&&) noexcept;

    const std::string& locale() const { return m_locale; }
    // Loads the new locale into the shared parser; the number generator keeps its "en" parser.
    void setLocale(std::string locale);

    const Address& address() const { return *m_address; }
    const App& app() const { return *m_app; }
    const Business& business() const { return *m_business; }
    const Company& company() const { return *m_company; }
    const Commerce& commerce() const { return *m_commerce; }
    const Gender& gender() const { return *m_gender; }
    const Internet& internet() const { return *m_internet; }
    const Lorem& lorem() const { return *m_lorem; }
    const Name& name() const { return *m_name; }
    const PhoneNumber& phoneNumber() const { return *m_phoneNumber; }
    const Number& number() const { return *m_number; }
    const Bank& bank() const { return *m_bank; }

    RandomSource& random() const { return *m_random; }

private:
    std::string m_locale;
    std::shared_ptr<RandomSource> m_random;
    std::shared_ptr<Parser> m_parser;
    std::unique_ptr<Address> m_address;
    std::unique_ptr<App> m_app;
    std::unique_ptr<Business> m_business;
    std::unique_ptr<Company> m_company;
    std::unique_ptr<Commerce> m_commerce;
    std::unique_ptr<Gender> m_gender;
    std::unique_ptr<Internet> m_internet;
    std::unique_ptr<Lorem> m_lorem;
    std::unique_ptr<Name> m_name;
    std::unique_ptr<PhoneNumber> m_phoneNumber;
    std::unique_ptr<Number> m_number;
    std::unique_ptr<Bank> m_bank;
};

} // namespace mimicore
