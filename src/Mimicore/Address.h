// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>
#include <string_view>

namespace mimicore {

// Streets, cities, states, postcodes, countries, time zones and geographic positions. Each text operation
// also appends its text to a given one (see Faker::Generator).
class Faker::Address : public Faker::Generator {
public:
    using Generator::Generator;

    std::string city() const;
    void city(TextBuffer& out) const;
    std::string streetName() const;
    void streetName(TextBuffer& out) const;
    std::string streetAddress(bool includeSecondary = false) const;
    void streetAddress(bool includeSecondary, TextBuffer& out) const;
    std::string secondaryAddress() const;
    void secondaryAddress(TextBuffer& out) const;
    std::string buildingNumber() const;
    void buildingNumber(TextBuffer& out) const;
    // The postcode of a state when an abbreviation is given ("address.postcode_by_state.CA").
    std::string zipCode(std::string_view stateAbbreviation = {}) const;
    void zipCode(std::string_view stateAbbreviation, TextBuffer& out) const;
    std::string timeZone() const;
    void timeZone(TextBuffer& out) const;
    std::string stateAbbreviation() const;
    void stateAbbreviation(TextBuffer& out) const;
    std::string state() const;
    void state(TextBuffer& out) const;
    std::string county() const;
    void county(TextBuffer& out) const;
    std::string country() const;
    void country(TextBuffer& out) const;
    std::string countryCode() const;
    void countryCode(TextBuffer& out) const;
    std::string streetSuffix() const;
    std::string citySuffix() const;
    std::string cityPrefix() const;
    // From the process-wide drand48 sequence: [-90, 90) and [-180, 180).
    double latitude() const;
    double longitude() const;

    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
    };
    // A random point within radiusMetres of the centre, spread evenly over the disc; not clamped.
    Coordinate coordinate(double radiusMetres, double centreLatitude, double centreLongitude) const;

private:
    const LocaleKey m_city{"address.city"};
    const LocaleKey m_streetName{"address.street_name"};
    const LocaleKey m_streetAddress{"address.street_address"};
    const LocaleKey m_secondaryAddress{"address.secondary_address"};
    const LocaleKey m_buildingNumber{"address.building_number"};
    const LocaleKey m_postcode{"address.postcode"};
    const LocaleKey m_timeZone{"address.time_zone"};
    const LocaleKey m_stateAbbreviation{"address.state_abbr"};
    const LocaleKey m_state{"address.state"};
    const LocaleKey m_county{"address.county"};
    const LocaleKey m_country{"address.country"};
    const LocaleKey m_countryCode{"address.country_code"};
};

} // namespace mimicore
