// SPDX-License-Identifier: MIT
#include "platform/UuidText.h"

#include <gtest/gtest.h>

namespace {

// Parsed from lower-case hyphenated text, so the first test shows that uuidText gives upper case
// whatever case the value was read from.
const QUuid kId = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));

TEST(UuidText, IsHyphenatedUpperCaseAndReadsBack) {
    // The expected text is the same 8-4-4-4-12 grouping as kId's source, with only the letters
    // raised; reading that output back must give kId itself, so the two functions undo each other
    // for this value.
    EXPECT_EQ(kv::uuidText(kId), QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    EXPECT_EQ(kv::uuidFromText(kv::uuidText(kId)), kId);
}

// Only exact 36-character hyphenated text parses, in either case. Braces, missing hyphens, one
// extra character before or after, a non-hexadecimal digit or empty text all give nullopt. The nil
// text gives QUuid(), which the optional keeps apart from nullopt.
TEST(UuidText, ReadsOnlyTheHyphenatedFormInEitherCase) {
    struct Case {
        const char* label;
        const char* text;
        std::optional<QUuid> expected;
    };
    const Case cases[] = {
        {"upper case", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", kId},
        {"lower case", "1b4e28ba-2fa1-11d2-883f-0016d3cca427", kId},
        {"nil", "00000000-0000-0000-0000-000000000000", QUuid()},
        {"braces", "{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}", std::nullopt},
        {"no hyphens", "1B4E28BA2FA111D2883F0016D3CCA427", std::nullopt},
        {"trailing text", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427x", std::nullopt},
        {"trailing line feed", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427\n", std::nullopt},
        {"leading line feed", "\n1B4E28BA-2FA1-11D2-883F-0016D3CCA427", std::nullopt},
        {"not hexadecimal", "1B4E28BA-2FA1-11D2-883F-0016D3CCA42G", std::nullopt},
        {"empty", "", std::nullopt},
    };
    // The label is streamed so a failing row names itself.
    for (const Case& c : cases)
        EXPECT_EQ(kv::uuidFromText(QString::fromLatin1(c.text)), c.expected) << c.label;
}

} // namespace
