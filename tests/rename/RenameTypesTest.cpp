// SPDX-License-Identifier: MIT
#include "QtPrinters.h"
#include "rename/RenameTypes.h"

#include "platform/Localization.h"

#include <gtest/gtest.h>

using namespace kv;

// Checks the rename option types through their free functions with fixed inputs. It covers the raw
// text of each pattern and date format and their order, and exact-match parsing of that text back
// into a case. It also covers localised display names, date layouts, orientation from an image's
// two sides and the rename error messages. Raw lists are compared as whole QStringLists, so both
// the spelling and the order from allRenamePatterns and allDateFormats must match.
TEST(RenameTypes, RawValuesAndOrder) {
    QStringList patterns;
    for (RenamePattern p : allRenamePatterns())
        patterns << rawValue(p);
    EXPECT_EQ(patterns, (QStringList{"sequence", "date", "original_name", "template"}));
    QStringList formats;
    for (DateFormat f : allDateFormats())
        formats << rawValue(f);
    EXPECT_EQ(formats, (QStringList{"YYYY-MM-DD", "YYYYMMDD", "DD-MM-YYYY", "MM-DD-YYYY"}));

    // Every raw value must parse back to the case that produced it.
    for (RenamePattern p : allRenamePatterns())
        EXPECT_EQ(renamePatternFromRaw(rawValue(p)), p);
    for (DateFormat f : allDateFormats())
        EXPECT_EQ(dateFormatFromRaw(rawValue(f)), f);
    // Orientation has no list of all cases here, so its three cases are written out.
    for (auto o : {ImageOrientation::Portrait, ImageOrientation::Landscape, ImageOrientation::Square})
        EXPECT_EQ(imageOrientationFromRaw(rawValue(o)), o);
}

TEST(RenameTypes, RawTextsMatchExactly) {
    // Parsing is case-sensitive, does no trimming and rejects the empty string; streaming the text
    // names the input that failed.
    for (const char* text : {"Sequence", "ORIGINAL_NAME", "custom_text", "", " date", "template "})
        EXPECT_FALSE(renamePatternFromRaw(QString::fromUtf8(text))) << text;
    for (const char* text : {"yyyy-mm-dd", "YYYY-MM-DD ", "", "YYYY/MM/DD"})
        EXPECT_FALSE(dateFormatFromRaw(QString::fromUtf8(text))) << text;
    // The orientation parser rejects the capitalised case name.
    EXPECT_FALSE(imageOrientationFromRaw(QStringLiteral("Portrait")));
}

TEST(RenameTypes, DisplayNamesAreLocalisedPatternKeys) {
    EXPECT_EQ(displayName(RenamePattern::OriginalName), L("rename_pattern_original_name"));
    for (RenamePattern p : allRenamePatterns())
        EXPECT_NE(displayName(p), QStringLiteral("rename_pattern_") + rawValue(p)) << "no English text";
}

TEST(RenameTypes, DateLayouts) {
    // The 7th of March gives a day and a month that differ and both need a leading zero, so
    // DdMmYyyy gives "07-03-2025" and MmDdYyyy gives "03-07-2025".
    const QDate date(2025, 3, 7);
    EXPECT_EQ(formatDate(date, DateFormat::YyyyMmDd), "2025-03-07");
    EXPECT_EQ(formatDate(date, DateFormat::YyyyMmDdNoSeparator), "20250307");
    EXPECT_EQ(formatDate(date, DateFormat::DdMmYyyy), "07-03-2025");
    EXPECT_EQ(formatDate(date, DateFormat::MmDdYyyy), "03-07-2025");
    // A file time far from now gives a year of more than four digits: written whole, never cut.
    EXPECT_EQ(formatDate(QDate(292278994, 8, 17), DateFormat::YyyyMmDd), "292278994-08-17");
    // An invalid, default-constructed date formats to an empty string.
    EXPECT_EQ(formatDate(QDate(), DateFormat::YyyyMmDd), "");
}

TEST(RenameTypes, OrientationFollowsBothSides) {
    // Only equal sides give Square; a difference of one pixel either way decides between Landscape
    // and Portrait.
    EXPECT_EQ(orientationFor(1000, 1000), ImageOrientation::Square);
    EXPECT_EQ(orientationFor(1000, 999), ImageOrientation::Landscape);
    EXPECT_EQ(orientationFor(999, 1000), ImageOrientation::Portrait);
    // A missing width or height gives an empty optional rather than a guess.
    EXPECT_FALSE(orientationFor(1000, std::nullopt));
    EXPECT_FALSE(orientationFor(std::nullopt, 10));
    EXPECT_EQ(shortForm(ImageOrientation::Portrait), "P");
    EXPECT_EQ(shortForm(ImageOrientation::Landscape), "L");
    EXPECT_EQ(shortForm(ImageOrientation::Square), "S");
}

TEST(RenameTypes, ErrorMessages) {
    using C = RenameError::Case;
    for (C c : {C::UnknownError, C::FileNotFound, C::PermissionDenied, C::InvalidFileName, C::FileInUse,
                C::DuplicateName}) {
        const QString key = QString::fromUtf8(RenameError::key(c));
        EXPECT_TRUE(key.startsWith("error_rename_")) << key.toStdString();
        // A message that begins with its own key would mean the key had no text.
        EXPECT_FALSE(RenameError(c).message().startsWith(key)) << "no English text for " << key.toStdString();
    }
    // The unknown error carries the platform's message inside its own text, also when that is empty.
    const QString withDetail = RenameError(C::UnknownError, QStringLiteral("Disk on fire")).message();
    EXPECT_TRUE(withDetail.contains("Disk on fire")) << withDetail.toStdString();
    const QString empty = RenameError(C::UnknownError).message();
    // With no detail, the message is the localised template filled with an empty string, so no
    // "%1" placeholder is left in it.
    EXPECT_EQ(empty, L("error_rename_unknown").arg(QString()));
    EXPECT_FALSE(empty.contains("%1"));
}
