// SPDX-License-Identifier: MIT
#include "Mimicore/Commerce.h"

#include "Mimicore/Made.h"

#include <algorithm>
#include <array>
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

void Faker::Commerce::color(TextBuffer& out) const {
    appendValue(m_color, out);
}

// Draws until the count of different departments is reached; the count is capped by what the data can give,
// and the draws by a limit, so that thin data ends with the departments there are. A list whose entries all
// differ (the shipped one) is drawn by position, which needs no text compared or drawn again.
void Faker::Commerce::department(int maximum, bool fixedAmount, TextBuffer& out) const {
    if (maximum < 1)
        return;
    const LocaleNode* list = m_parser->lookupWithFallback(m_department);
    if (!fixedAmount && maximum <= 3 && list && list->kind == LocaleNode::Kind::TextList && list->plainTexts
        && list->distinctTexts == list->texts.size() && list->longestText <= 16) {
        const LocaleText* separator = m_parser->pick(m_separator);
        if (!separator || (!separator->compiled && separator->length <= 16)) {
            appendFewDepartments(*list, std::size_t(maximum), separator, out);
            return;
        }
    }
    const std::size_t available = distinctDepartments(list);
    const bool byPosition = list && list->kind == LocaleNode::Kind::TextList && available == list->texts.size();
    std::size_t count = fixedAmount ? static_cast<std::size_t>(maximum) : 1 + random().below(maximum);
    count = std::min(count, available);
    if (count == 0)
        return;
    if (byPosition) {
        std::vector<std::size_t> chosen;
        while (chosen.size() < count) {
            const std::size_t drawn = random().below(list->texts.size());
            if (std::find(chosen.begin(), chosen.end(), drawn) == chosen.end())
                chosen.push_back(drawn);
        }
        joinDepartments(count, [&](std::size_t i, TextBuffer& text) { list->texts[chosen[i]].appendTo(text); }, out);
        return;
    }
    std::vector<std::string> departments;
    departments.reserve(count);
    TextBuffer drawn;
    for (std::size_t draws = 0; departments.size() < count && draws < 64 * count + 64; ++draws) {
        drawn.clear();
        appendValue(m_department, drawn);
        if (std::find(departments.begin(), departments.end(), drawn.view()) == departments.end())
            departments.push_back(drawn.str());
    }
    joinDepartments(
        departments.size(), [&departments](std::size_t i, TextBuffer& text) { text.append(departments[i]); }, out);
}

// One to maximum (at most three) departments of a list of different texts of up to 16 characters, drawn by
// position: the second among the positions left after the first, the third among those left after both, so
// every ordered choice is as likely as any other. The text is written without branching on the count, which
// would be mispredicted half the time: the five pieces (department, joint, department, joint, department) are
// each copied as a whole block, and those the count leaves out get no length.
void Faker::Commerce::appendFewDepartments(const LocaleNode& list, std::size_t maximum, const LocaleText* separator,
                                           TextBuffer& out) const {
    static const TextBuffer::Block comma{',', ' '};
    static const TextBuffer::Block nothing{};
    const LocaleText* texts = list.texts.data();
    const std::size_t size = list.texts.size();
    const auto [drawnCount, first, secondDrawn, thirdDrawn] =
        random().belowEach<4>({maximum, size, size > 1 ? size - 1 : 1, size > 2 ? size - 2 : 1});
    const std::size_t count = std::min<std::size_t>(1 + drawnCount, size);
    std::size_t second = secondDrawn;
    std::size_t third = thirdDrawn;
    second += second >= first;
    third += third >= std::min(first, second);
    third += third >= std::max(first, second);
    second = std::min(second, size - 1); // read only when the count reaches it
    third = std::min(third, size - 1);

    // The pieces the count leaves out get no length: masks rather than branches.
    const std::size_t two = count >= 2;
    const std::size_t three = count == 3;
    const char* const firstJoints[2] = {separator ? separator->block.data() : nothing.data(), comma.data()};
    const std::size_t jointLength = separator ? separator->text.size() : 0;
    const std::array<TextBuffer::Piece, 5> pieces{{
        {texts[first].block.data(), texts[first].length},
        {firstJoints[three], three * 2 + (1 - three) * two * jointLength},
        {texts[second].block.data(), two * texts[second].length},
        {firstJoints[0], three * jointLength},
        {texts[third].block.data(), three * texts[third].length},
    }};
    // Departments and joints of up to 16 characters need only that much of each block copied.
    out.appendPieces<16>(pieces);
}

// "a", "a & b", "a, b & c": all but the last joined by ", ", the last after the locale's separator.
template <typename AppendDepartment>
void Faker::Commerce::joinDepartments(std::size_t count, AppendDepartment appendDepartment, TextBuffer& out) const {
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && i + 1 < count)
            out += ", ";
        else if (i > 0)
            appendValue(m_separator, out);
        appendDepartment(i, out);
    }
}

void Faker::Commerce::productName(TextBuffer& out) const {
    appendValue(m_adjective, out);
    out.push_back(' ');
    appendValue(m_material, out);
    out.push_back(' ');
    appendValue(m_product, out);
}

double Faker::Commerce::price() const {
    const double r = static_cast<double>(random().below(4294967295ULL));
    return std::floor(r * 0x1.0p-32 * 100 * 100) / 100;
}

std::string Faker::Commerce::color() const {
    return made(*this, &Commerce::color);
}
std::string Faker::Commerce::department(int maximum, bool fixedAmount) const {
    return made(*this, &Commerce::department, maximum, fixedAmount);
}
std::string Faker::Commerce::productName() const {
    return made(*this, &Commerce::productName);
}

} // namespace mimicore
