// SPDX-License-Identifier: MIT
#include "rename/BatchRenameService.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kv {

BatchRenameService::BatchRenameService() : BatchRenameService(Clock()) {}

BatchRenameService::BatchRenameService(Clock clock) : BatchRenameService(std::move(clock), FileMoveCalls::system()) {}

BatchRenameService::BatchRenameService(Clock clock, FileMoveCalls moves)
    : m_clock(std::move(clock)), m_moves(std::move(moves)) {
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

BatchRenameService::~BatchRenameService() = default;

namespace {

// The running number of the entry at `index`, zero-filled to at least `padding` digits (as printf's
// "%0<padding>d" does). The sum is worked out exactly: one past the 64-bit range is written in full, never wrapped
// into a negative number. The model only asks for starts of 1-9999 and paddings of 1-10 (it refuses to name with
// others); a padding beyond them counts as the nearer bound, so no caller can ask for a name of endless zeros.
QString numberText(std::int64_t start, std::int64_t index, std::int64_t padding) {
    __extension__ using Wide = __int128;
    __extension__ using WideMagnitude = unsigned __int128;
    const Wide number = Wide(start) + index;
    const bool negative = number < 0;
    WideMagnitude magnitude = negative ? -WideMagnitude(number) : WideMagnitude(number);
    QString digits;
    do {
        digits.prepend(QChar(char16_t(u'0' + int(magnitude % 10))));
        magnitude /= 10;
    } while (magnitude != 0);
    const qsizetype width = std::clamp<std::int64_t>(padding, 1, 10) - (negative ? 1 : 0);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString lastPathComponent(const QString& path) {
    QStringView view(path);
    while (view.size() > 1 && view.endsWith(QLatin1Char('/')))
        view.chop(1);
    const qsizetype slash = view.lastIndexOf(QLatin1Char('/'));
    return (slash < 0 ? view : view.mid(slash + 1)).toString();
}

// How many dots a name starts with, when something else follows them; 0 for a name of dots only.
qsizetype leadingDots(const QString& name) {
    qsizetype dots = 0;
    while (dots < name.size() && name[dots] == QLatin1Char('.'))
        ++dots;
    return dots < name.size() ? dots : 0;
}

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Unicode space separators and the tab: what is trimmed from each part (line breaks are not).
bool isSpaceSeparator(char16_t c) {
    if (c == u' ' || c == u'\t')
        return true;
    return c >= 0x80 && QChar::category(c) == QChar::Separator_Space;
}

bool isWhiteOrNewline(char16_t c) {
    if (c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    if (c < 0x80)
        return false;
    const auto category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph;
}

template <typename Predicate> QStringView trimmed(QStringView view, Predicate strip) {
    while (!view.isEmpty() && strip(view.front().unicode()))
        view = view.mid(1);
    while (!view.isEmpty() && strip(view.back().unicode()))
        view.chop(1);
    return view;
}

// Removes every "{...}" group: an opening brace, at least one character that is no closing brace, a closing
// brace, leftmost first. "{}" is no group and stays.
QString removeBraceGroups(const QString& text) {
    if (!text.contains(QLatin1Char('{')))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
            if (close > i + 1) {
                i = close + 1;
                continue;
            }
        }
        out.append(text[i]);
        ++i;
    }
    return out;
}

void replaceAll(QString& text, QLatin1StringView placeholder, const QString& value) {
    if (text.contains(placeholder))
        text.replace(placeholder, value);
}

} // namespace

std::pair<QString, QString> BatchRenameService::splitFileName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == fileName.size() - 1)
        return {fileName, QString()};
    return {fileName.left(dot), fileName.mid(dot + 1)};
}

QString BatchRenameService::compactByteCount(std::int64_t bytes) {
    QString text;
    if (bytes == 0) {
        text = QStringLiteral("Zero KB");
    } else {
        const QLocale locale = QLocale::system();
        const double magnitude = std::fabs(static_cast<double>(bytes));
        const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
        if (magnitude < 999500.0) // below 1 KB still counts as 1 KB: only KB, MB and GB are used
            text = sign + locale.toString(std::max(1.0, std::round(magnitude / 1e3)), 'f', 0) + QStringLiteral(" KB");
        else if (magnitude < 999950000.0)
            text = sign + locale.toString(magnitude / 1e6, 'f', 1) + QStringLiteral(" MB");
        else
            text = sign + locale.toString(magnitude / 1e9, 'f', 2) + QStringLiteral(" GB");
    }
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

QString BatchRenameService::todayText(DateFormat format) const { return formatDate(m_clock().date(), format); }

QString BatchRenameService::sanitizeFileName(const QString& input) {
    // Control characters (C0, DEL, C1) never belong in a name: drop them first.
    QString text = input;
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isControl(c.unicode()); }))
        text.removeIf([](QChar c) { return isControl(c.unicode()); });

    // Split at "/" and ":", trim each part of its spaces, join with "_", and collapse runs of "_".
    QString joined;
    joined.reserve(text.size());
    const QStringView view(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= view.size(); ++i) {
        if (i < view.size() && view[i] != QLatin1Char('/') && view[i] != QLatin1Char(':'))
            continue;
        const QStringView part = trimmed(view.mid(start, i - start), isSpaceSeparator);
        for (QChar c : part)
            if (c != QLatin1Char('_') || !joined.endsWith(QLatin1Char('_')))
                joined.append(c);
        if (i < view.size() && !joined.endsWith(QLatin1Char('_')))
            joined.append(QLatin1Char('_'));
        start = i + 1;
    }

    QStringView result = trimmed(QStringView(joined), isWhiteOrNewline);
    result = trimmed(result, [](char16_t c) { return c == u'.' || c == u'_'; });
    if (result.isEmpty())
        return QStringLiteral("renamed");
    return result.toString();
}

QSet<QString> BatchRenameService::findDuplicates(const QStringList& names) {
    // Compare under canonical equivalence: the composed form is the key. Plain ASCII needs no normalising.
    auto keyOf = [](const QString& name) {
        const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
        return ascii ? name : name.normalized(QString::NormalizationForm_C);
    };
    QStringList keys;
    keys.reserve(names.size());
    QHash<QString, int> counts;
    counts.reserve(names.size());
    for (const QString& name : names) {
        keys.append(keyOf(name));
        ++counts[keys.back()];
    }
    QSet<QString> duplicates;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (counts.value(keys[i]) > 1)
            duplicates.insert(names[i]);
    return duplicates;
}

QString BatchRenameService::fillTemplate(const QString& templateText, const ImageMetadata* metadata,
                                         const RenameSettings& settings, std::int64_t index, const QString& baseName,
                                         const QString& extension, const QString& today) {
    QString text = templateText;
    if (!text.contains(QLatin1Char('{')))
        return text;
    // The order matters: later steps see the text earlier ones put in.
    if (metadata) {
        const ImageMetadata& m = *metadata;
        if (m.width)
            replaceAll(text, QLatin1StringView("{width}"), QString::number(*m.width));
        if (m.height)
            replaceAll(text, QLatin1StringView("{height}"), QString::number(*m.height));
        if (m.width && m.height)
            replaceAll(text, QLatin1StringView("{dimensions}"),
                       QString::number(*m.width) + QLatin1Char('x') + QString::number(*m.height));
        if (m.creationDate)
            replaceAll(text, QLatin1StringView("{creation_date}"),
                       formatDate(m.creationDate->toLocalTime().date(), settings.dateFormat));
        if (m.modificationDate)
            replaceAll(text, QLatin1StringView("{modification_date}"),
                       formatDate(m.modificationDate->toLocalTime().date(), settings.dateFormat));
        replaceAll(text, QLatin1StringView("{file_size}"), compactByteCount(m.fileSize));
        if (m.orientation) {
            replaceAll(text, QLatin1StringView("{orientation}"), rawValue(*m.orientation));
            replaceAll(text, QLatin1StringView("{orientation_short}"), shortForm(*m.orientation));
        }
    }
    if (text.contains(QLatin1StringView("{index}")))
        replaceAll(text, QLatin1StringView("{index}"), numberText(settings.startNumber, index, settings.padding));
    replaceAll(text, QLatin1StringView("{original_name}"), baseName);
    replaceAll(text, QLatin1StringView("{ext}"), extension);
    replaceAll(text, QLatin1StringView("{date}"), today);
    return removeBraceGroups(text);
}

QString BatchRenameService::applyTemplate(const QString& templateText, const ImageMetadata* metadata,
                                          const RenameSettings& settings, std::int64_t index, const QString& baseName,
                                          const QString& extension) const {
    return fillTemplate(templateText, metadata, settings, index, baseName, extension, todayText(settings.dateFormat));
}

QString BatchRenameService::generateNewName(const FileItem& item, std::int64_t index, const RenameSettings& settings,
                                            const ImageMetadata* metadata) const {
    const bool needsToday = settings.pattern == RenamePattern::Date || settings.pattern == RenamePattern::Template;
    return generateNewName(item, index, settings, metadata, needsToday ? todayText(settings.dateFormat) : QString());
}

QString BatchRenameService::generateNewName(const FileItem& item, std::int64_t index, const RenameSettings& settings,
                                            const ImageMetadata* metadata, const QString& today) const {
    // Bytes of an old name that are not UTF-8 stay as they are (each carried as one lone surrogate, see
    // PathBytes.h): the new name is written with the same bytes.
    const auto [baseName, extension] = splitFileName(lastPathComponent(item.path));
    const QChar underscore('_');

    QString stem;
    switch (settings.pattern) {
    case RenamePattern::Sequence:
        stem = numberText(settings.startNumber, index, settings.padding);
        if (!settings.prefix.isEmpty())
            stem = settings.prefix + underscore + stem;
        if (!settings.suffix.isEmpty())
            stem += underscore + settings.suffix;
        break;
    case RenamePattern::Date:
        stem = today + underscore;
        if (!settings.customText.isEmpty())
            stem += settings.customText + underscore + numberText(settings.startNumber, index, settings.padding);
        else
            stem += baseName;
        break;
    case RenamePattern::OriginalName:
        stem = baseName;
        if (!settings.prefix.isEmpty())
            stem = settings.prefix + underscore + stem;
        if (!settings.suffix.isEmpty())
            stem += underscore + settings.suffix;
        break;
    case RenamePattern::Template: {
        const QString templateText =
            settings.templateString.isEmpty() ? QStringLiteral("{original_name}") : settings.templateString;
        stem = fillTemplate(templateText, metadata, settings, index, baseName, extension, today);
        break;
    }
    }

    QString name = sanitizeFileName(stem);
    // The leading dots of a name are part of it (".hidden.png" is ".hidden" with the extension "png") and keep a
    // hidden file hidden: a new name that starts with the old one keeps them, which cleaning takes off any other
    // text.
    if (const qsizetype dots = leadingDots(baseName); dots > 0 && stem.startsWith(baseName))
        name = baseName.left(dots) + sanitizeFileName(stem.mid(dots));
    if (settings.keepExtension && !extension.isEmpty()) {
        const QString dotted = QLatin1Char('.') + extension;
        if (settings.pattern != RenamePattern::Template || !name.endsWith(dotted, Qt::CaseSensitive))
            name += dotted;
    }
    return name;
}

QStringList BatchRenameService::generateNewNames(const QList<FileItem>& items, const RenameSettings& settings,
                                                 const QHash<QUuid, ImageMetadata>& metadata) const {
    // One reading of the clock for the whole list, so a list never straddles midnight.
    const bool needsToday = settings.pattern == RenamePattern::Date || settings.pattern == RenamePattern::Template;
    const QString today = needsToday ? todayText(settings.dateFormat) : QString();
    QStringList names;
    names.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto found = metadata.constFind(items[i].id);
        names.append(generateNewName(items[i], i, settings, found == metadata.cend() ? nullptr : &found.value(),
                                     today));
    }
    return names;
}

} // namespace kv
