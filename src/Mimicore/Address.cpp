// SPDX-License-Identifier: MIT
#include "Mimicore/Address.h"

#include "Mimicore/Drand48.h"
#include "Mimicore/Made.h"

#include <cmath>

namespace mimicore {

void Faker::Address::city(TextBuffer& out) const {
    appendValue(m_city, out);
}
void Faker::Address::streetName(TextBuffer& out) const {
    appendValue(m_streetName, out);
}

// A "#" that arrives through a reference (the building number inside a street address) is filled too.
void Faker::Address::streetAddress(bool includeSecondary, TextBuffer& out) const {
    appendFilled(m_streetAddress, Fill::digits, out);
    // The secondary part follows after a single space and is drawn on its own, so its placeholders
    // are filled by secondaryAddress.
    if (includeSecondary) {
        out.push_back(' ');
        secondaryAddress(out);
    }
}

void Faker::Address::secondaryAddress(TextBuffer& out) const {
    appendFilled(m_secondaryAddress, Fill::digits, out);
}

void Faker::Address::buildingNumber(TextBuffer& out) const {
    appendFilled(m_buildingNumber, Fill::digitsAndLetters, out);
}

void Faker::Address::zipCode(std::string_view stateAbbreviation, TextBuffer& out) const {
    // An empty abbreviation uses the generic postcode; otherwise the key is built on each call, so
    // "TX" gives "address.postcode_by_state.TX", filled the same way.
    if (stateAbbreviation.empty())
        appendFilled(m_postcode, Fill::digitsAndLetters, out);
    else
        appendFilled(LocaleKey("address.postcode_by_state." + std::string(stateAbbreviation)), Fill::digitsAndLetters,
                     out);
}

void Faker::Address::timeZone(TextBuffer& out) const {
    appendValue(m_timeZone, out);
}
void Faker::Address::stateAbbreviation(TextBuffer& out) const {
    appendValue(m_stateAbbreviation, out);
}
void Faker::Address::state(TextBuffer& out) const {
    appendValue(m_state, out);
}
void Faker::Address::county(TextBuffer& out) const {
    appendValue(m_county, out);
}
void Faker::Address::country(TextBuffer& out) const {
    appendValue(m_country, out);
}
void Faker::Address::countryCode(TextBuffer& out) const {
    appendValue(m_countryCode, out);
}

// Each string form hands the matching appending overload and its arguments to made, so both forms
// build the text one way.
std::string Faker::Address::city() const {
    return made(*this, &Address::city);
}
std::string Faker::Address::streetName() const {
    return made(*this, &Address::streetName);
}
std::string Faker::Address::streetAddress(bool includeSecondary) const {
    return made(*this, &Address::streetAddress, includeSecondary);
}
std::string Faker::Address::secondaryAddress() const {
    return made(*this, &Address::secondaryAddress);
}
std::string Faker::Address::buildingNumber() const {
    return made(*this, &Address::buildingNumber);
}
std::string Faker::Address::zipCode(std::string_view stateAbbreviation) const {
    return made(*this, &Address::zipCode, stateAbbreviation);
}
std::string Faker::Address::timeZone() const {
    return made(*this, &Address::timeZone);
}
std::string Faker::Address::stateAbbreviation() const {
    return made(*this, &Address::stateAbbreviation);
}
std::string Faker::Address::state() const {
    return made(*this, &Address::state);
}
std::string Faker::Address::county() const {
    return made(*this, &Address::county);
}
std::string Faker::Address::country() const {
    return made(*this, &Address::country);
}
std::string Faker::Address::countryCode() const {
    return made(*this, &Address::countryCode);
}
// These three look up their key by text on each call and have no appending overload.
std::string Faker::Address::streetSuffix() const {
    return valueForKey("address.street_suffix");
}
std::string Faker::Address::citySuffix() const {
    return valueForKey("address.city_suffix");
}
std::string Faker::Address::cityPrefix() const {
    return valueForKey("address.city_prefix");
}

// A draw of 0.25 gives 0.25 * 180 - 90 = -45; this draws from Drand48, not from random() as
// coordinate does.
double Faker::Address::latitude() const {
    return Drand48::next() * 180 - 90;
}
// A draw of 0.75 gives 0.75 * 360 - 180 = 90.
double Faker::Address::longitude() const {
    return Drand48::next() * 360 - 180;
}

Faker::Address::Coordinate Faker::Address::coordinate(double radiusMetres, double centreLatitude,
                                                      double centreLongitude) const {
    constexpr double pi = 3.141592653589793;
    constexpr double twoPi = 6.283185307179586;
    // About 111300 metres make one degree of latitude, so a radius of 1113 metres becomes 0.01
    // degrees.
    double distance = radiusMetres / 111300;
    // Dividing by 4294967295 maps each 32-bit draw onto 0 to 1 with both ends included.
    const double u1 = static_cast<double>(random().next32()) / 4294967295.0;
    const double u2 = static_cast<double>(random().next32()) / 4294967295.0;
    // The square root spreads points evenly by area: u1 = 0.25 lands at half the radius, and the
    // disc within half the radius holds a quarter of the area.
    distance *= std::sqrt(u1);
    const double angle = u2 * twoPi;
    // Degrees of longitude shrink with the cosine of the latitude, so the east-west offset is
    // divided by it; at latitude 60 the cosine is 0.5 and the offset in degrees doubles.
    return {centreLatitude + distance * std::sin(angle),
            centreLongitude + distance * std::cos(angle) / std::cos(centreLatitude * pi / 180)};
}

} // namespace mimicore
