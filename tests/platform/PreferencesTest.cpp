// SPDX-License-Identifier: MIT
#include "platform/Preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both stores must behave the same for what callers rely on.
class PreferencesTest : public ::testing::TestWithParam<bool> {
protected:
    // A true parameter picks the file-backed store in the temporary folder; false picks the
    // in-memory one.
    void SetUp() override {
        if (GetParam())
            prefs = std::make_unique<kv::SettingsPreferences>(dir.filePath("prefs.conf"));
        else
            prefs = std::make_unique<kv::MemoryPreferences>();
    }
    // Writes through the store, then reads through a fresh one of the same kind where it has a file.
    kv::Preferences& reopened() {
        // The memory store has nothing to reopen, so the same object is read back.
        if (!GetParam())
            return *prefs;
        // sync must come before the replacement, so the new store reads the file with every write
        // in it.
        static_cast<kv::SettingsPreferences&>(*prefs).sync();
        prefs = std::make_unique<kv::SettingsPreferences>(dir.filePath("prefs.conf"));
        // The returned reference points into prefs and is only valid until the next call to
        // reopened().
        return *prefs;
    }
    // dir is declared before prefs, so it is destroyed after the store that uses its file.
    QTemporaryDir dir;
    std::unique_ptr<kv::Preferences> prefs;
};

TEST_P(PreferencesTest, ValuesRoundTripWithTheirTypes) {
    prefs->setBool("b", true);
    prefs->setDouble("d", 72.5);
    // 9007199254740993 is 2^53+1, which a double cannot hold exactly. A store that kept integers
    // as doubles would read back 9007199254740992.
    prefs->setInt("i", 9007199254740993LL);
    // Non-ASCII letters and quotes check that the file store escapes and decodes text.
    prefs->setString("s", "Grüße, \"quoted\"");
    // The explicit length of 12 keeps the NUL at index 10 and the x after it.
    prefs->setBytes("bytes", QByteArray("[{\"id\":1}]\0x", 12));
    kv::Preferences& p = reopened();
    EXPECT_EQ(p.boolValue("b"), true);
    EXPECT_EQ(p.doubleValue("d"), 72.5);
    EXPECT_EQ(p.intValue("i"), 9007199254740993LL);
    EXPECT_EQ(p.stringValue("s"), QString("Grüße, \"quoted\""));
    EXPECT_EQ(p.bytesValue("bytes"), QByteArray("[{\"id\":1}]\0x", 12));
}

// A value read as another type yields nullopt, not a conversion. For example, "yes" is not a bool
// and "high" is not a number.
TEST_P(PreferencesTest, WrongTypeReadsAsAbsent) {
    prefs->setString("quality", "high");
    prefs->setBytes("list", "[]");
    prefs->setString("flag", "yes");
    kv::Preferences& p = reopened();
    EXPECT_EQ(p.doubleValue("quality"), std::nullopt);
    EXPECT_EQ(p.intValue("quality"), std::nullopt);
    EXPECT_EQ(p.boolValue("flag"), std::nullopt);
    EXPECT_EQ(p.stringValue("list"), std::nullopt);
    EXPECT_EQ(p.bytesValue("quality"), std::nullopt);
    // A key that was never set yields nullopt too.
    EXPECT_EQ(p.doubleValue("missing"), std::nullopt);
}

// remove must take effect at once and still hold after reopening.
TEST_P(PreferencesTest, RemoveAndContains) {
    prefs->setDouble("x", 1);
    EXPECT_TRUE(prefs->contains("x"));
    prefs->remove("x");
    EXPECT_FALSE(prefs->contains("x"));
    EXPECT_EQ(reopened().doubleValue("x"), std::nullopt);
}

// Names the instances Memory and Settings in test output.
INSTANTIATE_TEST_SUITE_P(Stores, PreferencesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Settings" : "Memory"; });

} // namespace
