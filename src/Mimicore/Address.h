// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>
#include <string_view>

namespace mimicore {

// Streets, cities, states, postcodes, countries, time zones and geographic positions.
class Faker::Address : public Faker::Generator {
public:
    using Generator::Generator;

    std::string city() const;
    std::string streetName() const;
    std::string streetAddress(bool includeSecondary = false) const;
    std::string secondaryAddress() const;
    std::string buildingNumber() const;
    // The postcode of a state when an abbreviation is given ("address.postcode_by_state.CA").
    std::string zipCode(std::string_view stateAbbreviation = {}) const;
    std::string timeZone() const;
    std::string stateAbbreviation() const;
    std::string state() const;
    std::string county() const;
    std::string country() const;
    std::string countryCode() const;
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
};

} // namespace mimicore
