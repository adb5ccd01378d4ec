// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Products, departments, colours and prices. Each text operation also appends its text to a given one (see
// Faker::Generator).
class Faker::Commerce : public Faker::Generator {
public:
    using Generator::Generator;

    std::string color() const;
    void color(TextBuffer& out) const;
    // One to maximum different departments (exactly maximum when fixedAmount), the last one joined by the
    // locale's "separator"; fewer when the data holds fewer different departments.
    std::string department(int maximum = 3, bool fixedAmount = false) const;
    void department(int maximum, bool fixedAmount, TextBuffer& out) const;
    std::string productName() const;
    void productName(TextBuffer& out) const;
    // 0.00 to 99.99 in steps of 0.01.
    double price() const;

private:
    void appendFewDepartments(const LocaleNode& list, std::size_t maximum, const LocaleText* separator,
                              TextBuffer& out) const;
    template <typename AppendDepartment>
    void joinDepartments(std::size_t count, AppendDepartment appendDepartment, TextBuffer& out) const;

    const LocaleKey m_color{"commerce.color"};
    const LocaleKey m_department{"commerce.department"};
    const LocaleKey m_separator{"separator"};
    const LocaleKey m_adjective{"commerce.product_name.adjective"};
    const LocaleKey m_material{"commerce.product_name.material"};
    const LocaleKey m_product{"commerce.product_name.product"};
};

} // namespace mimicore
