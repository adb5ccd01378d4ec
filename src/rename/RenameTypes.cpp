// SPDX-License-Identifier: MIT
#include "rename/RenameTypes.h"

#include "platform/Localization.h"

namespace kv {

// Gives each pattern's stored text. renamePatternFromRaw finds a pattern by comparing against
// these strings over allRenamePatterns, so a new enumerator needs both a case here and an entry in
// that list to round-trip.
QString rawValue(RenamePattern pattern) {
    switch (pattern) {
    case RenamePattern::Sequence: return QStringLiteral("sequence");
    case RenamePattern::Date: return QStringLiteral("date");
    case RenamePattern::OriginalName: return QStringLiteral("original_name");
    case RenamePattern::Template: return QStringLiteral("template");
    }
    // Reached only for a value outside the four enumerators, which yields an empty string.
    return {};
}

// Compares exactly and case-sensitively against each raw value in list order: "date" gives Date,
// while "Date" or any unknown text gives nullopt.
std::optional<RenamePattern> renamePatternFromRaw(const QString& raw) {
    for (RenamePattern pattern : allRenamePatterns())
        if (rawValue(pattern) == raw)
            return pattern;
    return std::nullopt;
}

// Built once, on the first call, as a function-local static, so callers get a reference to the
// same list every time.
const QList<RenamePattern>& allRenamePatterns() {
    static const QList<RenamePattern> all{RenamePattern::Sequence, RenamePattern::Date, RenamePattern::OriginalName,
                                          RenamePattern::Template};
    return all;
}

// QT_TRID_NOOP only marks the id for extraction and yields it unchanged. L turns it into the
// localised text at call time, so the label follows the current language.
QString displayName(RenamePattern pattern) {
    switch (pattern) {
    case RenamePattern::Sequence: return L(QT_TRID_NOOP("rename_pattern_sequence"));
    case RenamePattern::Date: return L(QT_TRID_NOOP("rename_pattern_date"));
    case RenamePattern::OriginalName: return L(QT_TRID_NOOP("rename_pattern_original_name"));
    case RenamePattern::Template: return L(QT_TRID_NOOP("rename_pattern_template"));
    }
    return {};
}

QString rawValue(DateFormat format) {
    switch (format) {
    case DateFormat::YyyyMmDd: return QStringLiteral("YYYY-MM-DD");
    case DateFormat::YyyyMmDdNoSeparator: return QStringLiteral("YYYYMMDD");
    case DateFormat::DdMmYyyy: return QStringLiteral("DD-MM-YYYY");
    case DateFormat::MmDdYyyy: return QStringLiteral("MM-DD-YYYY");
    }
    return {};
}

// Works like renamePatternFromRaw: an exact match on the layout text, so "yyyy-mm-dd" gives
// nullopt.
std::optional<DateFormat> dateFormatFromRaw(const QString& raw) {
    for (DateFormat format : allDateFormats())
        if (rawValue(format) == raw)
            return format;
    return std::nullopt;
}

const QList<DateFormat>& allDateFormats() {
    static const QList<DateFormat> all{DateFormat::YyyyMmDd, DateFormat::YyyyMmDdNoSeparator, DateFormat::DdMmYyyy,
                                       DateFormat::MmDdYyyy};
    return all;
}

// An invalid date gives an empty string. Each part is zero-padded in base 10: 7 March 2024 becomes
// "2024", "03" and "07", so the four layouts give "2024-03-07", "20240307", "07-03-2024" and
// "03-07-2024". A year such as 987 is padded to "0987".
QString formatDate(const QDate& date, DateFormat format) {
    if (!date.isValid())
        return {};
    const QString year = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    const QString month = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    const QString day = QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    const QChar dash('-');
    switch (format) {
    case DateFormat::YyyyMmDd: return year + dash + month + dash + day;
    case DateFormat::YyyyMmDdNoSeparator: return year + month + day;
    case DateFormat::DdMmYyyy: return day + dash + month + dash + year;
    case DateFormat::MmDdYyyy: return month + dash + day + dash + year;
    }
    return {};
}

QString rawValue(ImageOrientation orientation) {
    switch (orientation) {
    case ImageOrientation::Portrait: return QStringLiteral("portrait");
    case ImageOrientation::Landscape: return QStringLiteral("landscape");
    case ImageOrientation::Square: return QStringLiteral("square");
    }
    return {};
}

std::optional<ImageOrientation> imageOrientationFromRaw(const QString& raw) {
    // Scans an inline list of the three orientations with an exact, case-sensitive comparison, so
    // "Portrait" gives nullopt.
    for (ImageOrientation o : {ImageOrientation::Portrait, ImageOrientation::Landscape, ImageOrientation::Square})
        if (rawValue(o) == raw)
            return o;
    return std::nullopt;
}

QString shortForm(ImageOrientation orientation) {
    switch (orientation) {
    case ImageOrientation::Portrait: return QStringLiteral("P");
    case ImageOrientation::Landscape: return QStringLiteral("L");
    case ImageOrientation::Square: return QStringLiteral("S");
    }
    return {};
}

// Height below width is Landscape, equal is Square and anything else is Portrait: 4000×3000 gives
// Landscape, 3000×3000 gives Square and 3000×4000 gives Portrait. The values are not checked for
// sign, so 0×0 gives Square.
std::optional<ImageOrientation> orientationFor(std::optional<int> width, std::optional<int> height) {
    if (!width || !height)
        return std::nullopt;
    if (*height < *width)
        return ImageOrientation::Landscape;
    if (*height == *width)
        return ImageOrientation::Square;
    return ImageOrientation::Portrait;
}

// Returns only the untranslated id; message() passes it through L.
const char* RenameError::key(Case c) {
    switch (c) {
    case Case::UnknownError: return QT_TRID_NOOP("error_rename_unknown");
    case Case::FileNotFound: return QT_TRID_NOOP("error_rename_file_not_found");
    case Case::PermissionDenied: return QT_TRID_NOOP("error_rename_permission_denied");
    case Case::InvalidFileName: return QT_TRID_NOOP("error_rename_invalid_file_name");
    case Case::FileInUse: return QT_TRID_NOOP("error_rename_file_in_use");
    case Case::DuplicateName: return QT_TRID_NOOP("error_rename_duplicate_name");
    }
    return "";
}

// For UnknownError, the translated text's placeholder is filled with m_detail, which the
// constructor withheld from the base class for that case. Every other case goes through the base's
// withReason with the reason it was given.
QString RenameError::message() const {
    if (m_case == Case::UnknownError)
        return L(key(m_case)).arg(m_detail);
    return withReason(L(key(m_case)));
}

} // namespace kv
