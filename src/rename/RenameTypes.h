// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Error.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace kv {

// How new names are built. Stored in the preferences by its raw text.
enum class RenamePattern { Sequence, Date, OriginalName, Template };

QString rawValue(RenamePattern pattern);
std::optional<RenamePattern> renamePatternFromRaw(const QString& raw);
const QList<RenamePattern>& allRenamePatterns();
// Localised label for the pattern picker.
QString displayName(RenamePattern pattern);

// The date layouts offered for dates in names. The raw text is at once the picker's label, the stored value
// and the layout itself.
enum class DateFormat { YyyyMmDd, YyyyMmDdNoSeparator, DdMmYyyy, MmDdYyyy };

QString rawValue(DateFormat format);
std::optional<DateFormat> dateFormatFromRaw(const QString& raw);
const QList<DateFormat>& allDateFormats();
// The date written in the given layout: four-digit year, two-digit month and day.
QString formatDate(const QDate& date, DateFormat format);

enum class ImageOrientation { Portrait, Landscape, Square };

QString rawValue(ImageOrientation orientation);
std::optional<ImageOrientation> imageOrientationFromRaw(const QString& raw);
// "P", "L" or "S".
QString shortForm(ImageOrientation orientation);
// Absent unless both sides are known.
std::optional<ImageOrientation> orientationFor(std::optional<int> width, std::optional<int> height);

// What the template placeholders know about one file.
struct ImageMetadata {
    std::optional<int> width;
    std::optional<int> height;
    std::optional<QDateTime> creationDate;
    std::optional<QDateTime> modificationDate;
    std::int64_t fileSize = 0;
    std::optional<ImageOrientation> orientation; // follows width and height
};

// Everything one generated name depends on, copied from the model each time names are made.
struct RenameSettings {
    RenamePattern pattern = RenamePattern::Sequence;
    QString prefix;
    QString suffix;
    std::int64_t startNumber = 1;
    std::int64_t padding = 3;
    QString customText;
    DateFormat dateFormat = DateFormat::YyyyMmDd;
    bool keepExtension = true;
    QString templateString = QStringLiteral("{original_name}");
};

enum class RenameErrorCase { UnknownError, FileNotFound, PermissionDenied, InvalidFileName, FileInUse, DuplicateName };

// A failure of renaming a file on disk. UnknownError carries the platform's own message as its detail; the
// other cases may carry a reason.
class RenameError : public KeyedError<RenameErrorCase> {
public:
    using Case = RenameErrorCase;
    explicit RenameError(Case c, QString detail = {})
        : KeyedError(c, c == Case::UnknownError ? QString() : detail), m_detail(std::move(detail)) {}
    static const char* key(Case c);
    QString message() const override;
    const QString& detail() const { return m_detail; }

private:
    QString m_detail;
};

} // namespace kv
