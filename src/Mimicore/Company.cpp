// SPDX-License-Identifier: MIT
#include "Mimicore/Company.h"

namespace mimicore {

std::string Faker::Company::name() const {
    return valueForKey("company.name");
}
std::string Faker::Company::suffix() const {
    return valueForKey("company.suffix");
}
std::string Faker::Company::catchPhrase() const {
    return wordsFromLists("company.buzzwords");
}
std::string Faker::Company::bs() const {
    return wordsFromLists("company.bs");
}

} // namespace mimicore
