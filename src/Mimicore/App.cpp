// SPDX-License-Identifier: MIT
#include "Mimicore/App.h"

namespace mimicore {

std::string Faker::App::name() const {
    return valueForKey("app.name");
}
std::string Faker::App::version() const {
    return fillDigits(valueForKey("app.version"));
}
std::string Faker::App::author() const {
    return valueForKey("app.author");
}

} // namespace mimicore
