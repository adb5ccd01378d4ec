// SPDX-License-Identifier: MIT
#include "Mimicore/Template.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

namespace mimicore::test {
namespace {

// Flattens a reference so the two readers can be compared as strings: "(" when one opens it, then
// "[space|key.parts]", then the trailing text. For "(#{area_code}) " this gives "([|area_code]) ".
std::string describe(const TemplateReference& reference) {
    std::string key;
    for (const std::string& part : reference.keyParts)
        key += (key.empty() ? "" : ".") + part;
    return std::string(reference.openParenthesis ? "(" : "") + "[" + reference.space + "|" + key + "]"
           + reference.trailing;
}

// What the reference pattern finds in a text, read by a regular-expression engine: an optional "(", "#{",
// an optional namespace of letters and ".", the key up to "}", and the text after it up to the next "#".
std::vector<std::string> byRegex(const std::string& text) {
    // icase lets an uppercase namespace such as "Name." match the letter class too.
    static const std::regex pattern(R"((\(?)#\{([A-Za-z]+\.)?([^\}]+)\}([^#]+)?)", std::regex::icase);
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        TemplateReference reference;
        reference.openParenthesis = m[1].length() > 0;
        // Group 2 keeps its trailing dot, which is dropped here; the namespace is then lowercased,
        // so "Name." becomes "name".
        std::string space = m[2].str();
        if (!space.empty())
            space.pop_back();
        for (char& c : space)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        reference.space = space;
        const std::string key = m[3].str();
        // Splits on every dot and keeps empty parts. For "#{name.}" group 3 needs at least one
        // character, so group 2 backs off to empty and the key "name." splits into {"name", ""}.
        for (std::size_t start = 0;;) {
            const std::size_t dot = key.find('.', start);
            reference.keyParts.push_back(key.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        // An unmatched group 4 gives an empty string, so a reference with nothing after it has
        // empty trailing text.
        reference.trailing = m[4].str();
        found.push_back(describe(reference));
    }
    return found;
}

std::vector<std::string> compiled(const std::string& text) {
    std::vector<std::string> found;
    for (const TemplateReference& reference : Template::compile(text).references)
        found.push_back(describe(reference));
    return found;
}

TEST(TemplateTest, FindsWhatTheReferencePatternFinds) {
    // Among these cases are malformed texts: an empty key, an unclosed brace, a stray '#' and
    // nested parentheses.
    for (const std::string text :
         {"#{Name.first_name} #{Name.last_name}", "Dr. #{Name.last_name}", "(#{area_code}) #{exchange_code}-####",
          "#{a}#{b}", "((#{a}", "#{name.}", "#{.x}", "#{} #{x", "}#{a.b.c} d #e #{f}g", "#{A1.b}", "(#x(#{y})"})
        EXPECT_EQ(compiled(text), byRegex(text)) << text;
}

// Random texts over the characters that matter to the pattern.
TEST(TemplateTest, AgreesWithTheRegularExpressionOnRandomTexts) {
    // The fixed seed 17 makes every round repeat. Each text is 0 to 23 characters long and drawn
    // from an alphabet of 11 characters.
    std::mt19937 random(17);
    const std::string alphabet = "#{}().aZ_ 9";
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 24, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        ASSERT_EQ(compiled(text), byRegex(text)) << "\"" << text << "\"";
    }
}

} // namespace
} // namespace mimicore::test
