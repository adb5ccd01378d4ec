// SPDX-License-Identifier: MIT
#include "Mimicore/Commerce.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mimicore {

namespace {

// How many different departments the data can give; unbounded when an entry is built from references.
std::size_t distinctDepartments(const LocaleNode* value) {
    if (!value)
        return 0;
    if (value->kind == LocaleNode::Kind::Text)
        return value->texts.front().references ? SIZE_MAX : 1;
    return value->kind == LocaleNode::Kind::TextList ? value->distinctTexts : 0;
}

} // namespace

std::string Faker::Commerce::color() const {
    return valueForKey("commerce.color");
}

// Draws until the count of different departments is reached; the count is capped by what the data can give,
// and the draws by a limit, so that thin data ends with the departments there are.
std::string Faker::Commerce::department(int maximum, bool fixedAmount) const {
    if (maximum < 1)
        return {};
    std::size_t count = fixedAmount ? static_cast<std::size_t>(maximum) : 1 + random().below(maximum);
    count = std::min(count, distinctDepartments(m_parser->lookupWithFallback("commerce.department")));
    std::vector<std::string> departments;
    departments.reserve(count);
    for (std::size_t draws = 0; departments.size() < count && draws < 64 * count + 64; ++draws) {
        std::string drawn = valueForKey("commerce.department");
        if (std::find(departments.begin(), departments.end(), drawn) == departments.end())
            departments.push_back(std::move(drawn));
    }
    if (departments.size() < 2)
        return departments.empty() ? std::string() : std::move(departments.front());
    std::string joined = std::move(departments.front());
    for (std::size_t i = 1; i + 1 < departments.size(); ++i)
        joined.append(", ").append(departments[i]);
    joined.append(valueForKey("separator")).append(departments.back());
    return joined;
}

std::string Faker::Commerce::productName() const {
    return valueForKey("commerce.product_name.adjective") + " " + valueForKey("commerce.product_name.material") + " "
           + valueForKey("commerce.product_name.product");
}

double Faker::Commerce::price() const {
    const double r = static_cast<double>(random().below(4294967295ULL));
    return std::floor(r * 0x1.0p-32 * 100 * 100) / 100;
}

} // namespace mimicore
