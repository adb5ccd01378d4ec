// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <chrono>
#include <optional>
#include <string>

namespace mimicore {

// Payment cards.
class Faker::Business : public Faker::Generator {
public:
    using Generator::Generator;

    std::string creditCardNumber() const;
    std::string creditCardType() const;
    // Nothing when the stored text is not a "yyyy-MM-dd" date (or the key is missing).
    std::optional<std::chrono::year_month_day> creditCardExpiryDate() const;
};

} // namespace mimicore
