// SPDX-License-Identifier: MIT
#include "Mimicore/Internet.h"

#include "Mimicore/Made.h"
#include "Mimicore/TextCase.h"

#include <algorithm>
#include <charconv>

namespace mimicore {

namespace {

// Appends the same number `count` times in the given base, upper-case digits, joined by `separator`.
void appendRepeated(unsigned value, int base, int count, char separator, TextBuffer& out) {
    // Eight characters fit the callers' values: at most "254" in base 10 and "FFFF" in base 16.
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
    // to_chars writes lower-case letters, shifted here to upper case: 65535 in base 16 becomes
    // "FFFF".
    std::transform(digits, end, digits, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out.push_back(separator);
        out.append(digits, static_cast<std::size_t>(end - digits));
    }
}

} // namespace

void Faker::Internet::username(std::optional<std::string_view> separator, TextBuffer& out) const {
    // Both draws happen on every call and in this order, so the number is drawn even when it is
    // not used.
    const auto number = static_cast<unsigned>(random().below(10000));
    // kept is 2 or 3, and only 3 adds the number from 0 to 9999.
    const std::size_t kept = 2 + random().below(2);
    // With no separator the parts run together, as in "janedoe4821".
    const std::string_view joint = separator.value_or(std::string_view{});
    const std::size_t from = out.size();
    appendValue(m_firstName, out);
    out += joint;
    appendValue(m_lastName, out);
    if (kept == 3) {
        out += joint;
        char digits[8];
        const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        out.append(digits, static_cast<std::size_t>(end - digits));
    }
    // Apostrophes are removed only from what this call appended: "O'Brien" loses its apostrophe,
    // and earlier text in out is untouched.
    out.truncate(static_cast<std::size_t>(std::remove(out.begin() + from, out.end(), '\'') - out.begin()));
    lowercaseFrom(out, from);
}

// The first word of a company name.
void Faker::Internet::domainWord(bool alphanumericOnly, TextBuffer& out) const {
    const std::size_t from = out.size();
    appendValue(m_companyName, out);
    out.truncate(out.find(' ', from));
    // With alphanumericOnly, characters other than letters, digits and "_" are dropped from the
    // word; otherwise it is kept as the name gives it.
    if (alphanumericOnly)
        keepWordCharactersFrom(out, from);
    lowercaseFrom(out, from);
}

void Faker::Internet::domainSuffix(TextBuffer& out) const {
    appendValue(m_domainSuffix, out);
}

void Faker::Internet::domainName(bool alphanumericOnly, TextBuffer& out) const {
    // A word, a dot and a suffix, as in "acme.com".
    domainWord(alphanumericOnly, out);
    out.push_back('.');
    appendValue(m_domainSuffix, out);
}

void Faker::Internet::email(TextBuffer& out) const {
    username(std::nullopt, out);
    out.push_back('@');
    domainName(true, out);
}

void Faker::Internet::url(TextBuffer& out) const {
    out += "https://";
    domainName(true, out);
    out.push_back('/');
    username(std::nullopt, out);
}

void Faker::Internet::password(long long minimumLength, long long maximumLength, TextBuffer& out) const {
    // minimumLength letters always come first, then a draw of inRange(0, spread) more.
    appendRandomLetters(random(), minimumLength, out);
    const long long spread = maximumLength - minimumLength;
    // When maximumLength does not exceed minimumLength, no second draw is made and the length is
    // exactly minimumLength.
    if (spread >= 1)
        appendRandomLetters(random(), random().inRange(0, spread), out);
}

void Faker::Internet::ipV4Address(TextBuffer& out) const {
    appendRepeated(static_cast<unsigned>(random().below(4294967295ULL) % 253 + 2), 10, 4, '.', out);
}

void Faker::Internet::ipV6Address(TextBuffer& out) const {
    // A draw of 70000 gives 70000 % 65536 = 4464, which is "1170" in hex, written eight times with
    // ':' and no leading zeros.
    appendRepeated(static_cast<unsigned>(random().below(4294967295ULL) % 65536), 16, 8, ':', out);
}

void Faker::Internet::hashtag(TextBuffer& out) const {
    appendValue(m_hashtag, out);
}

// Returning forms pass the appending overload and its arguments to made.
std::string Faker::Internet::username(std::optional<std::string_view> separator) const {
    return made(*this, &Internet::username, separator);
}
std::string Faker::Internet::domainWord(bool alphanumericOnly) const {
    return made(*this, &Internet::domainWord, alphanumericOnly);
}
std::string Faker::Internet::domainSuffix() const {
    return made(*this, &Internet::domainSuffix);
}
std::string Faker::Internet::domainName(bool alphanumericOnly) const {
    return made(*this, &Internet::domainName, alphanumericOnly);
}
std::string Faker::Internet::email() const {
    return made(*this, &Internet::email);
}
std::string Faker::Internet::url() const {
    return made(*this, &Internet::url);
}
std::string Faker::Internet::password(long long minimumLength, long long maximumLength) const {
    return made(*this, &Internet::password, minimumLength, maximumLength);
}
std::string Faker::Internet::ipV4Address() const {
    return made(*this, &Internet::ipV4Address);
}
std::string Faker::Internet::ipV6Address() const {
    return made(*this, &Internet::ipV6Address);
}
std::string Faker::Internet::hashtag() const {
    return made(*this, &Internet::hashtag);
}

} // namespace mimicore
