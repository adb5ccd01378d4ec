// SPDX-License-Identifier: MIT
#include "Mimicore/Name.h"

namespace mimicore {

std::string Faker::Name::firstName() const {
    return valueForKey("name.first_name");
}
std::string Faker::Name::lastName() const {
    return valueForKey("name.last_name");
}
std::string Faker::Name::fullName() const {
    return valueForKey("name.name");
}
std::string Faker::Name::prefix() const {
    return valueForKey("name.prefix");
}
std::string Faker::Name::suffix() const {
    return valueForKey("name.suffix");
}

std::string Faker::Name::title() const {
    return valueForKey("name.title.descriptor") + " " + valueForKey("name.title.level") + " "
           + valueForKey("name.title.job");
}

} // namespace mimicore
