// SPDX-License-Identifier: MIT
#include "dummy/DummyFileViewModelNaming.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace kv::dummynames {

std::optional<std::int64_t> parseNumber(const QString& text) {
    qsizetype at = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        negative = text[0] == QLatin1Char('-');
        at = 1;
    }
    // A lone "+" or "-" ends here with nothing left to read, and empty text reaches here too with
    // at still 0.
    if (at == text.size())
        return std::nullopt;
    // Accumulated negatively, so that the most negative value fits too.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Before value * 10 - digit, value must not be below (lowest + digit) / 10, which
        // truncates toward zero: for digit 8 the bound is -922337203685477580, whose step lands
        // exactly on lowest, while anything below it would pass lowest.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The magnitude of lowest has no positive counterpart, so "9223372036854775808" without a
    // minus sign is refused rather than wrapped.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

std::optional<std::int64_t> multiplied(std::int64_t value, std::int64_t factor) {
    std::int64_t result = 0;
    if (__builtin_mul_overflow(value, factor, &result))
        return std::nullopt;
    return result;
}

std::optional<std::int64_t> added(std::int64_t value, std::int64_t addend) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(value, addend, &result))
        return std::nullopt;
    return result;
}

QString byteCountText(std::int64_t bytes) {
    // Sizes here are whole KB or MB typed by the user; the text only has to be short, stable and the same
    // for naming and for finding the folder's highest number.
    const double magnitude = std::fabs(static_cast<double>(bytes));
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
    // Zeros are stripped only after a decimal point, so a whole "10" or "100" keeps its own zeros.
    auto trimmed = [](double value, int decimals) {
        QString text = QString::number(value, 'f', decimals);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        return text;
    };
    // 999500 bytes is where rounding to whole KB would print "1000KB", so such sizes move to MB;
    // 999950000 would print "1000MB", so those move to GB. For example, 999499 gives "999KB" and
    // 1500000 gives "1.5MB".
    if (magnitude < 999500.0)
        return sign + trimmed(std::round(magnitude / 1e3), 0) + QStringLiteral("KB");
    if (magnitude < 999950000.0)
        return sign + trimmed(magnitude / 1e6, 1) + QStringLiteral("MB");
    return sign + trimmed(magnitude / 1e9, 2) + QStringLiteral("GB");
}

QString numberText(std::int64_t number, std::int64_t paddingBound) {
    // The width counts the characters of paddingBound, a minus sign included, so a bound of 120
    // pads 7 to "007".
    const int width = int(QString::number(paddingBound).size());
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

QString NamePattern::name(std::int64_t number, std::int64_t paddingBound) const {
    return prefix() + numberText(number, paddingBound) + QLatin1Char('.') + extension;
}

std::optional<std::int64_t> NamePattern::numberIn(const QString& fileName) const {
    const QString suffix = QLatin1Char('.') + extension;
    if (!fileName.endsWith(suffix, Qt::CaseSensitive))
        return std::nullopt;
    const QString plain = QStringLiteral("dummy_");
    const QString own = prefix();
    qsizetype start = 0;
    // The own prefix is tried first. A name carrying another part, such as "dummy_800x600_3.png"
    // under an empty part, matches only through plain "dummy_", then fails in parseNumber because
    // its middle holds non-digits.
    if (fileName.startsWith(own))
        start = own.size();
    else if (fileName.startsWith(plain))
        start = plain.size();
    else
        return std::nullopt;
    // A name that is just prefix plus extension, such as the unnumbered name a batch falls back
    // to, carries no number.
    const qsizetype length = fileName.size() - start - suffix.size();
    if (length <= 0)
        return std::nullopt;
    return parseNumber(fileName.mid(start, length));
}

QString imagePart(std::optional<std::int64_t> width, std::optional<std::int64_t> height) {
    if (!width || !height)
        return {};
    return QStringLiteral("%1x%2_").arg(*width).arg(*height);
}

QString sizePart(std::optional<std::int64_t> byteCount) {
    return byteCount ? byteCountText(*byteCount) + QLatin1Char('_') : QString();
}

QString rowsPart(std::optional<std::int64_t> rows) {
    return rows ? QStringLiteral("%1rows_").arg(*rows) : QString();
}

NamePattern imageNamePattern(DummyImageFormat format, std::optional<std::int64_t> width,
                             std::optional<std::int64_t> height) {
    return NamePattern{imagePart(width, height), fileExtension(format)};
}

NamePattern documentNamePattern(DummyDocumentFormat format, std::optional<std::int64_t> byteCount,
                                std::optional<std::int64_t> rows) {
    // Row formats are named by rows and ignore byteCount, and other documents the reverse. The
    // extension is the format's raw value in lower case.
    return NamePattern{usesSchema(format) ? rowsPart(rows) : sizePart(byteCount), rawValue(format).toLower()};
}

std::int64_t highestNumberIn(const QString& folder, const NamePattern& pattern) {
    const QDir dir(folder);
    // With no folder the highest number is 0, so a batch's first file gets number 1.
    if (!dir.exists())
        return 0;
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::int64_t highest = 0;
    for (const QString& name : names) {
        const std::optional<std::int64_t> number = pattern.numberIn(name);
        // The existence check runs only for a number that would raise the result, which keeps file
        // lookups few.
        if (!number || *number <= highest)
            continue;
        // A dangling link names nothing that exists.
        if (QFileInfo::exists(dir.filePath(name)))
            highest = *number;
    }
    return highest;
}

} // namespace kv::dummynames
