// SPDX-License-Identifier: MIT
#include "QtPrinters.h"
#include "platform/PathBytes.h"
#include "rename/BatchRenameService.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace kv;

namespace {

// The clock every service in these tests reads: each "2025-03-07" expected from the Date pattern
// or a {date} placeholder comes from it, so the names do not change with the day the tests run.
const QDateTime kToday(QDate(2025, 3, 7), QTime(12, 0));

// The service takes a callable as its clock; handing it one that returns kToday pins every date it
// puts into a name.
BatchRenameService fixedClockService() {
    return BatchRenameService([] { return kToday; });
}

// The name is the text after the last '/'; with no '/' lastIndexOf gives -1, so mid(0) makes the
// whole path the name.
FileItem entryAt(const QString& path) {
    FileItem item;
    item.path = path;
    item.name = path.mid(path.lastIndexOf('/') + 1);
    return item;
}

// The base every case starts from: with start 1 and padding 3, the position 4 used by most tests
// becomes "005" (1 + 4, padded to three digits).
RenameSettings settingsFor(RenamePattern pattern) {
    RenameSettings s;
    s.pattern = pattern;
    s.startNumber = 1;
    s.padding = 3;
    s.keepExtension = true;
    return s;
}

} // namespace

TEST(RenameNewName, ExampleTable) {
    struct Case {
        const char* what;
        RenameSettings settings;
        const char* expected;
    };
    // Copies the defaults and lets one lambda change them, so each case spells out only what
    // differs; a lambda such as "s.prefix = "a", s.suffix = "b"" runs both assignments through the
    // comma operator.
    auto with = [](RenamePattern p, auto change) {
        RenameSettings s = settingsFor(p);
        change(s);
        return s;
    };
    // All names come from "IMG_4711.JPG" at position 4. A Date name without custom text puts the
    // old base name where the number would go, and ignores the prefix. A template's own ".jpg" is
    // kept as text with the real extension still added. A template naming nothing known ends as
    // "renamed", while an empty one keeps the old name.
    const Case cases[] = {
        {"sequence with prefix", with(RenamePattern::Sequence, [](auto& s) { s.prefix = "trip"; }), "trip_005.JPG"},
        {"sequence plain", with(RenamePattern::Sequence, [](auto&) {}), "005.JPG"},
        {"sequence with suffix", with(RenamePattern::Sequence, [](auto& s) { s.suffix = "x"; }), "005_x.JPG"},
        {"sequence with both", with(RenamePattern::Sequence, [](auto& s) { s.prefix = "a", s.suffix = "b"; }),
         "a_005_b.JPG"},
        {"date with custom text", with(RenamePattern::Date, [](auto& s) { s.customText = "trip"; }),
         "2025-03-07_trip_005.JPG"},
        {"date without custom text", with(RenamePattern::Date, [](auto&) {}), "2025-03-07_IMG_4711.JPG"},
        {"date ignores prefix", with(RenamePattern::Date, [](auto& s) { s.prefix = "p"; }), "2025-03-07_IMG_4711.JPG"},
        {"date in another layout",
         with(RenamePattern::Date, [](auto& s) { s.dateFormat = DateFormat::DdMmYyyy; }), "07-03-2025_IMG_4711.JPG"},
        {"original name", with(RenamePattern::OriginalName, [](auto& s) { s.prefix = "a", s.suffix = "b"; }),
         "a_IMG_4711_b.JPG"},
        {"template with ext", with(RenamePattern::Template, [](auto& s) { s.templateString = "{original_name}.{ext}"; }),
         "IMG_4711.JPG"},
        {"template other case ext",
         with(RenamePattern::Template, [](auto& s) { s.templateString = "{original_name}.jpg"; }), "IMG_4711.jpg.JPG"},
        {"template without metadata",
         with(RenamePattern::Template, [](auto& s) { s.templateString = "{width}x{height}"; }), "x.JPG"},
        {"template unknown group", with(RenamePattern::Template, [](auto& s) { s.templateString = "{foo}"; }),
         "renamed.JPG"},
        {"template empty", with(RenamePattern::Template, [](auto& s) { s.templateString = ""; }), "IMG_4711.JPG"},
        {"template index and date",
         with(RenamePattern::Template, [](auto& s) { s.templateString = "{date}_{index}"; }), "2025-03-07_005.JPG"},
        {"sequence without extension", with(RenamePattern::Sequence, [](auto& s) { s.keepExtension = false; }), "005"},
    };
    const BatchRenameService service = fixedClockService();
    const FileItem item = entryAt("/pics/IMG_4711.JPG");
    for (const Case& c : cases)
        EXPECT_EQ(service.generateNewName(item, 4, c.settings, nullptr), QString::fromUtf8(c.expected)) << c.what;
}

// The old name is kept as it is wherever it goes into the new one. The dots a name starts with are part of it
// (".hidden.png" is ".hidden" with the extension "png"; ".png" has none) and keep a hidden file hidden, while a
// template's own leading dots are cleaned away as before; bytes that are not UTF-8 stay the same bytes.
TEST(RenameNewName, TheOldNameAsItIs) {
    struct Case {
        QByteArray file;
        RenamePattern pattern;
        // The prefix is used for every pattern that is not a template.
        const char* text; // the template, or the prefix of the other patterns
        QByteArray expected;
    };
    const RenamePattern original = RenamePattern::OriginalName;
    const RenamePattern templated = RenamePattern::Template;
    // ".{index}" gives "005.png": the template's leading dot is cleaned away, although
    // {original_name} keeps the old name's leading dots. "..." has neither a base nor an extension
    // left after cleaning, so it becomes "renamed".
    const Case cases[] = {
        {".hidden.png", templated, "{original_name}", ".hidden.png"},
        {".hidden.png", templated, "{original_name}_{index}", ".hidden_005.png"},
        {".hidden.png", templated, "{ext}_{original_name}", "png_.hidden.png"},
        {".hidden.png", templated, ".{index}", "005.png"},
        {".hidden.png", original, "", ".hidden.png"},
        {".hidden.png", original, "p", "p_.hidden.png"},
        {".hidden.png", RenamePattern::Date, "", "2025-03-07_.hidden.png"},
        {".png", templated, "{original_name}", ".png"},
        {".png", templated, "{original_name}.{ext}", ".png"},
        {".png", original, "", ".png"},
        {"a.b.png", templated, "{original_name}", "a.b.png"},
        {"..x.png", templated, "{original_name}", "..x.png"},
        {"..x.png", original, "", "..x.png"},
        {"...", original, "", "renamed"},
        {"bad\xff\xfe.png", templated, "{original_name}", "bad\xff\xfe.png"},
        {"bad\xff\xfe.png", original, "new", "new_bad\xff\xfe.png"},
        {"bad\xff\xfe.png", RenamePattern::Sequence, "trip", "trip_005.png"},
        {"caf\xe9 \xff.jpg", templated, "{original_name}_{ext}", "caf\xe9 \xff_jpg.jpg"},
        {"x.\xff", templated, "{original_name}", "x.\xff"},
        {".caf\xe9.jpg", templated, "{original_name}", ".caf\xe9.jpg"},
    };
    const BatchRenameService service = fixedClockService();
    for (const Case& c : cases) {
        // The file name goes into the trace as hex bytes, since several of the names are not valid
        // UTF-8 and would print unreadably.
        SCOPED_TRACE(testing::Message() << c.file.toHex(' ').toStdString() << " " << c.text);
        RenameSettings settings = settingsFor(c.pattern);
        // The same text field serves as the template or as the prefix, depending on the pattern
        // under test.
        if (c.pattern == templated)
            settings.templateString = QString::fromUtf8(c.text);
        else
            settings.prefix = QString::fromUtf8(c.text);
        // The path is built from raw bytes and the result is turned back into bytes, so the
        // comparison checks bytes and not their decoded text.
        const QString name = service.generateNewName(entryAt(pathFromBytes("/pics/" + c.file)), 4, settings, nullptr);
        EXPECT_EQ(pathBytes(name), c.expected);
    }
}

TEST(RenameNewName, ExtensionsAndNumbers) {
    const BatchRenameService service = fixedClockService();
    RenameSettings original = settingsFor(RenamePattern::OriginalName);
    original.suffix = "v2";
    // Only the last extension counts; a name without one gets no trailing dot; the dot a hidden file's name
    // starts with is part of the name.
    EXPECT_EQ(service.generateNewName(entryAt("/d/archive.tar.gz"), 0, original, nullptr), "archive.tar_v2.gz");
    EXPECT_EQ(service.generateNewName(entryAt("/d/README"), 0, original, nullptr), "README_v2");
    EXPECT_EQ(service.generateNewName(entryAt("/d/.bashrc"), 0, original, nullptr), ".bashrc_v2");

    RenameSettings sequence = settingsFor(RenamePattern::Sequence);
    sequence.padding = 1;
    // Start 1 plus position 9 is 10, two digits, which a padding of 1 leaves as it is.
    EXPECT_EQ(service.generateNewName(entryAt("/d/a.png"), 9, sequence, nullptr), "10.png");
    sequence.padding = 3;
    // 1 + 1233 = 1234 is wider than the padding of 3 and is kept whole.
    EXPECT_EQ(service.generateNewName(entryAt("/d/a.png"), 1233, sequence, nullptr), "1234.png"); // never cut
    sequence.padding = 10;
    sequence.startNumber = 9999;
    // 9999 + 2,000,000,000 = 2000009999 already has the ten digits the padding asks for, so no
    // zeros are added.
    EXPECT_EQ(service.generateNewName(entryAt("/d/a.png"), 2'000'000'000, sequence, nullptr), "2000009999.png");
    // This position does not fit in 32 bits; "5000009999" shows the whole 64-bit value reached the
    // name.
    EXPECT_EQ(service.generateNewName(entryAt("/d/a.png"), 5'000'000'000LL, sequence, nullptr), "5000009999.png");
}

// The running number is the start plus the position worked out exactly, at the ends of the 64-bit range too:
// never wrapped into a negative number. A padding outside 1-10 (the model refuses to name with one) counts as
// the nearer bound, so no name is ever made of endless zeros. A template without "{index}" makes no number.
TEST(RenameNewName, RunningNumbersAtTheEndsOfTheirRange) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t count = 4;
    struct Case {
        std::int64_t start;
        std::int64_t index;
        std::int64_t padding;
        const char* templateString; // the sequence pattern when empty
        const char* expected;
    };
    // Worked values: max + 1 prints as 9223372036854775808 and max + max as 18446744073709551614,
    // both beyond int64. "-07" shows that the minus sign counts toward the padding width of 3.
    // Paddings 0, -5 and min act as 1, while 11 and max act as 10. The last case has no {index},
    // so even max + max makes no number and the old name stays.
    const Case cases[] = {
        {max, 0, 3, "", "9223372036854775807.png"},
        {max - count + 1, count - 1, 3, "", "9223372036854775807.png"},
        {max, 1, 3, "", "9223372036854775808.png"},
        {max, max, 3, "", "18446744073709551614.png"},
        {max, 1, 3, "n{index}", "n9223372036854775808.png"},
        {min, 0, 3, "", "-9223372036854775808.png"},
        {-7, 0, 3, "", "-07.png"},
        {7, 0, 0, "", "7.png"},
        {7, 0, -5, "", "7.png"},
        {7, 0, min, "", "7.png"},
        {7, 0, 11, "", "0000000007.png"},
        {7, 0, max, "n{index}", "n0000000007.png"},
        {max, max, max, "{original_name}", "a.png"},
    };
    const BatchRenameService service = fixedClockService();
    for (const Case& c : cases) {
        // An empty template string, tested by its first character, selects the Sequence pattern;
        // the template string is still assigned, as empty, in that case.
        RenameSettings settings = settingsFor(*c.templateString ? RenamePattern::Template : RenamePattern::Sequence);
        settings.templateString = QString::fromLatin1(c.templateString);
        settings.startNumber = c.start;
        settings.padding = c.padding;
        EXPECT_EQ(service.generateNewName(entryAt("/d/a.png"), c.index, settings, nullptr), QString::fromLatin1(c.expected))
            << c.start << " + " << c.index << ", padding " << c.padding << " " << c.templateString;
    }
}

// generateNewNames numbers each item by its place in the list. It looks up metadata by the item's
// id, so only the middle item gets a width. The other two fill {width} with nothing, and the '_'
// left dangling at the end is trimmed from their names.
TEST(RenameNewName, NamesForAListUseEachEntrysPositionAndMetadata) {
    const BatchRenameService service = fixedClockService();
    QList<FileItem> items{entryAt("/d/a.jpg"), entryAt("/d/b.jpg"), entryAt("/d/c.jpg")};
    QHash<QUuid, ImageMetadata> metadata;
    ImageMetadata wide;
    wide.width = 640;
    wide.height = 480;
    metadata.insert(items[1].id, wide);
    RenameSettings s = settingsFor(RenamePattern::Template);
    s.templateString = "{index}_{width}";
    EXPECT_EQ(service.generateNewNames(items, s, metadata), (QStringList{"001.jpg", "002_640.jpg", "003.jpg"}));
}

TEST(RenameTemplate, StepsAndTheirOrder) {
    ImageMetadata full;
    full.width = 1920;
    full.height = 1080;
    full.orientation = ImageOrientation::Landscape;
    full.creationDate = QDateTime(QDate(2024, 6, 1), QTime(14, 30));
    full.modificationDate = QDateTime(QDate(2024, 12, 24), QTime(8, 0));
    full.fileSize = 2'345'678;
    ImageMetadata sizeOnly;
    // Holds only a file size, so width, orientation and both dates expand to nothing for it.
    sizeOnly.fileSize = 456'000;

    struct Case {
        const char* templateText;
        const ImageMetadata* metadata;
        const char* baseName;
        const char* expected;
    };
    // Empty "{}" and an unclosed "{" stay as text. In "a{b{c}d}" the group runs from the first '{'
    // to the first '}' and is dropped, leaving "ad}". The base-name cases show the order of steps:
    // {index}, {width} and {height} are handled before {original_name} is put in, so the ones it
    // brings are dropped, while {date} is handled after it and gets expanded.
    const Case cases[] = {
        {"{width}x{height}_{dimensions}", &full, "IMG", "1920x1080_1920x1080"},
        {"{orientation}-{orientation_short}", &full, "IMG", "landscape-L"},
        {"{creation_date}_{modification_date}", &full, "IMG", "2024-06-01_2024-12-24"},
        {"{file_size}", &full, "IMG", "2.3MB"},
        {"{file_size}-{width}", &sizeOnly, "IMG", "456KB-"},
        {"{orientation}{creation_date}", &sizeOnly, "IMG", ""},
        {"{ext}", &full, "IMG", "JPG"},
        {"{}", nullptr, "IMG", "{}"},
        {"a{b{c}d}", nullptr, "IMG", "ad}"},
        {"{unclosed", nullptr, "IMG", "{unclosed"},
        // A name can carry placeholders of its own: later steps see them.
        {"{original_name}", nullptr, "x{date}y", "x2025-03-07y"},
        {"{original_name}", nullptr, "x{width}y", "xy"},
        {"{original_name}", nullptr, "x{index}y", "xy"},
        // Texts a step puts in are not re-read by earlier steps.
        {"{original_name}", &full, "{height}", ""},
    };
    const BatchRenameService service = fixedClockService();
    // applyTemplate is called with position 0 and the extension "JPG", which is what {ext} yields
    // in these cases.
    const RenameSettings s = settingsFor(RenamePattern::Template);
    for (const Case& c : cases)
        EXPECT_EQ(service.applyTemplate(QString::fromUtf8(c.templateText), c.metadata, s, 0,
                                        QString::fromUtf8(c.baseName), "JPG"),
                  QString::fromUtf8(c.expected))
            << c.templateText << " with " << c.baseName;
}

TEST(RenameTemplate, FileSizeWording) {
    // Zero gets its own word rather than a number.
    EXPECT_EQ(BatchRenameService::compactByteCount(0), "ZeroKB");
    // A single byte still reads as 1KB, not as zero.
    EXPECT_EQ(BatchRenameService::compactByteCount(1), "1KB");
    // 456,000 bytes is exactly 456KB, so these units count in thousands, not 1024s.
    EXPECT_EQ(BatchRenameService::compactByteCount(456'000), "456KB");
    EXPECT_EQ(BatchRenameService::compactByteCount(2'345'678), "2.3MB");
    // Here two decimals are kept (7.25GB), against one for 2.3MB.
    EXPECT_EQ(BatchRenameService::compactByteCount(7'250'000'000LL), "7.25GB");
}

TEST(RenameSanitize, Table) {
    struct Case {
        QString input;
        QString expected;
    };
    // A '/' or ':' together with the spaces around it becomes one '_'. Runs of '_' collapse, and
    // '_' and '.' are trimmed from both ends. An inner space stays. Anything left empty or blank
    // becomes "renamed".
    const Case cases[] = {
        {"a / b: c", "a_b_c"},
        {"__a__", "a"},
        {".hidden", "hidden"},
        {"...", "renamed"},
        {"", "renamed"},
        {"   ", "renamed"},
        {"a//b", "a_b"},
        {"a___b", "a_b"},
        {"a b", "a b"},
        {"x.tar.", "x.tar"},
        {"a \u00A0/ b", "a_b"},             // no-break space is a space separator
        {"a\u2028", "a"},                     // line separator trimmed at the end
        {"a\u2028b", "a\u2028b"},             // but kept inside
        {"ré*sumé?<>|\"", "ré*sumé?<>|\""}, // other punctuation stays
        // Control characters never survive.
        {"a\nb", "ab"},
        {"a\tb\r", "ab"},
        {QString("a") + QChar(0) + "b", "ab"},
        {"a\u007Fb\u0085c\u009Fd", "abcd"},
        {"\n.\n", "renamed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BatchRenameService::sanitizeFileName(c.input), c.expected) << c.input.toStdString();
}

TEST(RenameDuplicates, CaseSensitiveUnderCanonicalEquivalence) {
    // "a.jpg" and "A.jpg" are different names here. A name listed twice is reported once, since
    // the result is a set.
    EXPECT_EQ(BatchRenameService::findDuplicates({"a.jpg", "A.jpg", "a.jpg"}), (QSet<QString>{"a.jpg"}));
    EXPECT_TRUE(BatchRenameService::findDuplicates({}).isEmpty());
    EXPECT_TRUE(BatchRenameService::findDuplicates({"a", "b", "c"}).isEmpty());
    // Composed and decomposed é are one name; both spellings are reported so either finds itself.
    const QString composed = QString::fromUtf8("caf\u00e9.jpg");
    const QString decomposed = QString::fromUtf8("cafe\u0301.jpg");
    EXPECT_EQ(BatchRenameService::findDuplicates({composed, decomposed, "x"}), (QSet<QString>{composed, decomposed}));
}
