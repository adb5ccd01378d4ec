// SPDX-License-Identifier: MIT
#include "dummy/DocumentText.h"

#include <QList>

#include <string_view>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::documenttext;

namespace {

// One input text and the text expected once it has been put into its form.
struct TextCase {
    QString input;
    QString expected;
};

// Appends text in UTF-8 after a prefix holding the very characters the form changes, puts the text (only) into
// its form in place, and returns the text after the prefix, which must stay as it was.
QString formedAfterPrefix(const QString& text, void (*form)(mimicore::TextBuffer&, std::size_t)) {
    // The prefix holds a comma, quotes, a line break and a colon, which quoting and escaping react
    // to, so a form that reached back before the given offset would change them and fail the check
    // below.
    const std::string_view prefix = "a,\"b\"\n:";
    mimicore::TextBuffer out;
    out.append(prefix);
    appendUtf8(text, out);
    // The offset is the prefix's 7 bytes, so only the text appended after them is formed.
    form(out, prefix.size());
    EXPECT_EQ(out.view().substr(0, prefix.size()), prefix);
    return QString::fromUtf8(out.view().substr(prefix.size()));
}

// A cell is wrapped in quotes when it holds a comma, quote, line feed or carriage return, and each
// quote inside is doubled. A tab, a semicolon or non-ASCII text alone leaves it bare, and an empty
// cell stays empty.
TEST(DocumentTextTest, CsvCellsAreQuotedWhenTheyHoldASeparatorQuoteOrLineBreak) {
    const QList<TextCase> cases{
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QString(), QString()},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("\"two\nlines\"")},
        // A lone carriage return ends a record for most readers too.
        {QStringLiteral("cr\ronly"), QStringLiteral("\"cr\ronly\"")},
        {QStringLiteral("tab\there; semi"), QStringLiteral("tab\there; semi")},
        {QStringLiteral("naïve ✓"), QStringLiteral("naïve ✓")},
        // Longer texts are searched eight bytes at a time: a mark in a whole word, in the bytes after the last
        // whole word, after high bytes, and none at all.
        {QStringLiteral("a long cell, comma in a word"), QStringLiteral("\"a long cell, comma in a word\"")},
        {QStringLiteral("a carriage\rreturn in a word"), QStringLiteral("\"a carriage\rreturn in a word\"")},
        {QStringLiteral("sixteen bytes ok\n"), QStringLiteral("\"sixteen bytes ok\n\"")},
        {QStringLiteral("ééééééé \"é\""), QStringLiteral("\"ééééééé \"\"é\"\"\"")},
        {QStringLiteral("nothing to quote in this longer ✓ text"),
         QStringLiteral("nothing to quote in this longer ✓ text")},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(formedAfterPrefix(c.input, quoteCsvFrom), c.expected) << c.input.toStdString();
    }
}

TEST(DocumentTextTest, JsonStringsEscapeControlsQuotesAndBackslashesOnly) {
    const QList<TextCase> cases{
        {QStringLiteral("tab\there"), QStringLiteral("tab\\there")},
        {QStringLiteral("a\nb\rc"), QStringLiteral("a\\nb\\rc")},
        {QStringLiteral("\"q\" \\"), QStringLiteral("\\\"q\\\" \\\\")},
        {QString(QChar(0x01)) + QChar(0x1f) + QChar(0x08), QStringLiteral("\\u0001\\u001f\\u0008")},
        {QStringLiteral("a/b"), QStringLiteral("a/b")},
        {QStringLiteral("é ✓ \U0001F600"), QStringLiteral("é ✓ \U0001F600")},
        {QString(QChar(0x7f)), QString(QChar(0x7f))},
        {QStringLiteral("a longer text whose tab comes\tlate"), QStringLiteral("a longer text whose tab comes\\tlate")},
        {QStringLiteral("ééééééé\\") + QChar(0x1f), QStringLiteral("ééééééé\\\\\\u001f")},
        {QStringLiteral("a longer text, nothing to escape ✓ ~"),
         QStringLiteral("a longer text, nothing to escape ✓ ~")},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(formedAfterPrefix(c.input, escapeJsonFrom), c.expected) << c.input.toStdString();
    }
}

// Each text must read back as the same double. A whole number keeps ".0", so 12.0 gives "12.0" and
// not "12", and far exponents keep a two-digit form, such as "1e-05" and "1e+22".
TEST(DocumentTextTest, NumbersTakeTheShortestTextThatReadsBackKeepingAPoint) {
    const QList<std::pair<double, QByteArray>> doubles{
        {12.0, "12.0"}, {12.3, "12.3"}, {12.34, "12.34"}, {0.1, "0.1"}, {1e-05, "1e-05"},
        {-3.5, "-3.5"}, {0.0, "0.0"}, {999.9999999999999, "999.9999999999999"}, {1e22, "1e+22"},
    };
    for (const auto& [value, text] : doubles) {
        EXPECT_EQ(shortestDouble(value), text);
        // Reading the text back checks the round trip, not just the spelling.
        EXPECT_EQ(shortestDouble(value).toDouble(), value);
    }
    // Floats are shortened at float precision: 0.1f gives "0.1", though as a double it is
    // 0.10000000149…, while 999.99994f needs all eight digits to read back.
    const QList<std::pair<float, QByteArray>> floats{{0.1f, "0.1"}, {42.0f, "42.0"}, {999.99994f, "999.99994"}};
    for (const auto& [value, text] : floats)
        EXPECT_EQ(shortestFloat(value), text);
}

// Each kind of value gets its own form: strings are quoted and escaped, integers are plain, and
// doubles and floats take their shortest forms. Booleans become words, and a coordinate becomes an
// object with latitude, then longitude, and no spaces.
TEST(DocumentTextTest, JsonValuesTakeTheFormOfTheirType) {
    const QList<std::pair<DummyJsonValue, QByteArray>> cases{
        {QStringLiteral("x\"y"), "\"x\\\"y\""},
        {qint64(-42), "-42"},
        {12.0, "12.0"},
        {0.5f, "0.5"},
        {true, "true"},
        {false, "false"},
        {DummyCoordinate{1.5, -2.0}, "{\"latitude\":1.5,\"longitude\":-2.0}"},
    };
    for (const auto& [value, text] : cases) {
        mimicore::TextBuffer out;
        // The "x:" already in the buffer must survive, so the value is appended rather than
        // written over the buffer.
        out.append("x:");
        appendJsonValue(value, out);
        EXPECT_EQ(QByteArray(out.data(), qsizetype(out.size())), "x:" + text);
    }
}

TEST(DocumentTextTest, XmlTextDropsForbiddenCharactersAndEscapesSpecials) {
    const QString input = QStringLiteral("a&b<c>d\"e'f") + QChar(0x01) + QChar(0x0b) + QStringLiteral("\tg\n") +
                          QChar(0xFFFE) + QChar(0xD800) + QStringLiteral("h\U0001F600");
    // The forbidden characters are dropped first: 0x01, vertical tab, 0xFFFE and a lone surrogate
    // go, while tab, line feed and a surrogate pair stay. Only then are the five specials replaced
    // by entities.
    EXPECT_EQ(escapeXml(withoutXmlForbidden(input)),
              QStringLiteral("a&amp;b&lt;c&gt;d&quot;e&apos;f\tg\nh\U0001F600"));
}

} // namespace
