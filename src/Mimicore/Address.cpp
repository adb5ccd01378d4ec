// SPDX-License-Identifier: MIT
#include "Mimicore/Address.h"

#include "Mimicore/Drand48.h"

#include <cmath>

namespace mimicore {

std::string Faker::Address::city() const {
    return valueForKey("address.city");
}
std::string Faker::Address::streetName() const {
    return valueForKey("address.street_name");
}

std::string Faker::Address::streetAddress(bool includeSecondary) const {
    std::string street = fillDigits(valueForKey("address.street_address"));
    if (includeSecondary)
        street += " " + secondaryAddress();
    return street;
}

std::string Faker::Address::secondaryAddress() const {
    return fillDigits(valueForKey("address.secondary_address"));
}

std::string Faker::Address::buildingNumber() const {
    return fillLetters(fillDigits(valueForKey("address.building_number")));
}

std::string Faker::Address::zipCode(std::string_view stateAbbreviation) const {
    const std::string pattern = stateAbbreviation.empty()
                                    ? valueForKey("address.postcode")
                                    : valueForKey("address.postcode_by_state." + std::string(stateAbbreviation));
    return fillLetters(fillDigits(pattern));
}

std::string Faker::Address::timeZone() const {
    return valueForKey("address.time_zone");
}
std::string Faker::Address::stateAbbreviation() const {
    return valueForKey("address.state_abbr");
}
std::string Faker::Address::state() const {
    return valueForKey("address.state");
}
std::string Faker::Address::county() const {
    return valueForKey("address.county");
}
std::string Faker::Address::country() const {
    return valueForKey("address.country");
}
std::string Faker::Address::countryCode() const {
    return valueForKey("address.country_code");
}
std::string Faker::Address::streetSuffix() const {
    return valueForKey("address.street_suffix");
}
std::string Faker::Address::citySuffix() const {
    return valueForKey("address.city_suffix");
}
std::string Faker::Address::cityPrefix() const {
    return valueForKey("address.city_prefix");
}

double Faker::Address::latitude() const {
    return Drand48::next() * 180 - 90;
}
double Faker::Address::longitude() const {
    return Drand48::next() * 360 - 180;
}

Faker::Address::Coordinate Faker::Address::coordinate(double radiusMetres, double centreLatitude,
                                                      double centreLongitude) const {
    constexpr double pi = 3.141592653589793;
    constexpr double twoPi = 6.283185307179586;
    double distance = radiusMetres / 111300;
    const double u1 = static_cast<double>(random().next32()) / 4294967295.0;
    const double u2 = static_cast<double>(random().next32()) / 4294967295.0;
    distance *= std::sqrt(u1);
    const double angle = u2 * twoPi;
    return {centreLatitude + distance * std::sin(angle),
            centreLongitude + distance * std::cos(angle) / std::cos(centreLatitude * pi / 180)};
}

} // namespace mimicore
