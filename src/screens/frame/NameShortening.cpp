// SPDX-License-Identifier: MIT
#include "screens/frame/NameShortening.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace kv {
namespace {

const QChar kEllipsis(0x2026);
// How many characters of its start a shortened name keeps before its end gets any room; and the fewer it keeps
// beside its last number and extension kept whole, which tell generated files apart ("dum…17.png").
constexpr qsizetype kStartKept = 6;
constexpr qsizetype kStartBesideNumber = 3;

bool isSeparator(QChar c) {
    return c == u'_' || c == u'-' || c == u'.' || c == u' ';
}

// Whether a digit begins at `at` (a pair of halves counts as the character it encodes).
bool digitAt(const QString& name, qsizetype at) {
    if (at < 0 || at >= name.size())
        return false;
    const QChar c = name.at(at);
    if (c.isHighSurrogate() && at + 1 < name.size() && name.at(at + 1).isLowSurrogate())
        return QChar::isDigit(QChar::surrogateToUcs4(c, name.at(at + 1)));
    return c.isDigit();
}

// A name's extension and last part, and the places where a shortened name may be cut.
struct NameParts {
    // The extension's dot; the name's size when it has none.
    qsizetype dot;
    // Where the word or number before the extension begins (0: the name has one part).
    qsizetype lastPart = 0;
    bool lastPartIsNumber = false;
    // Where each character begins (with its accents, or both halves of a pair), and the name's end.
    QList<qsizetype> characters;
    // Where the start may stop: not inside a run of digits, nor past the dot.
    QList<qsizetype> starts;
    // Where the end may begin: up to the dot (so that it holds the whole extension), or the name's end (no end).
    QList<qsizetype> ends;

    explicit NameParts(const QString& name) {
        const qsizetype lastDot = name.lastIndexOf(u'.');
        dot = lastDot > 0 ? lastDot : name.size();
        findLastPart(name);
        QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, name);
        for (qsizetype at = 0; at >= 0; at = boundaries.toNextBoundary())
            characters.append(at);
        lastPart = *std::lower_bound(characters.cbegin(), characters.cend(), lastPart);
        for (qsizetype i = 0; i < characters.size(); ++i) {
            const qsizetype at = characters[i];
            const bool insideNumber = i > 0 && digitAt(name, characters[i - 1]) && digitAt(name, at);
            if (at <= dot && !insideNumber)
                starts.append(at);
            if (at <= dot || at == name.size())
                ends.append(at);
        }
    }

    // What follows the last "_", "-", "." or space before the extension, or the digits that end the name before
    // its extension ("IMG20240517143255.png"), whichever is shorter.
    void findLastPart(const QString& name) {
        qsizetype digits = dot;
        while (digits > 0 && name.at(digits - 1).isDigit())
            --digits;
        qsizetype afterSeparator = 0;
        for (qsizetype at = dot; at > 0 && afterSeparator == 0; --at) {
            if (isSeparator(name.at(at - 1)))
                afterSeparator = at;
        }
        lastPartIsNumber = digits < dot;
        lastPart = lastPartIsNumber ? std::max(afterSeparator, digits) : afterSeparator;
    }

    // A start of `count` characters, or fewer where that would stop inside a number.
    qsizetype startOf(qsizetype count) const {
        const qsizetype at = characters[std::min(count, characters.size() - 1)];
        return *std::prev(std::upper_bound(starts.cbegin(), starts.cend(), at));
    }
};

// What a shortened name shows: its first `startLength` units, an ellipsis, and what follows `endAt`.
struct Shown {
    qsizetype startLength;
    qsizetype endAt;
};

// Shortens one name to one width, in the steps below.
class Shortening {
public:
    Shortening(const QString& name, const QFontMetrics& metrics, int width)
        : m_name(name), m_metrics(metrics), m_width(width), m_parts(name),
          m_room(width - metrics.horizontalAdvance(kEllipsis)) {}

    bool fits(Shown shown) const { return m_metrics.horizontalAdvance(text(shown)) <= m_width; }

    QString text(Shown shown) const { return m_name.left(shown.startLength) + kEllipsis + m_name.mid(shown.endAt); }

    // A few characters of the start say what a file is; the end, its number and extension, tells it from its
    // neighbours.
    Shown balanced() const {
        const qsizetype few = m_parts.startOf(kStartKept);
        // The end first: two thirds of the room at most, and no more than leaves the start its few characters.
        qsizetype endAt = earliestEnd([&](qsizetype at) {
            return m_metrics.horizontalAdvance(m_name.mid(at)) <= 2 * m_room / 3 && fits({few, at});
        });
        // More, to keep the last number and the extension whole beside fewer characters of the start.
        const qsizetype besideNumber = m_parts.startOf(kStartBesideNumber);
        if (m_parts.lastPart < endAt && m_parts.lastPart >= besideNumber && fits({besideNumber, m_parts.lastPart}))
            endAt = m_parts.lastPart;
        if (insideLastWord(endAt))
            endAt = m_name.size();
        const qsizetype start = longestStart(endAt);
        // What the start cannot take (it stops before a number it has no room for, or before the extension) the
        // end takes.
        qsizetype filled = earliestEnd([&](qsizetype at) { return fits({start, at}); });
        if (insideLastWord(filled))
            filled = m_parts.dot;
        return {start, std::min(filled, endAt)};
    }

    // Whether what is shown reads differently from every other name of the list.
    bool tellsApart(Shown shown, NameDistinction distinction) const {
        return distinction.endLength == 0 || m_name.size() - shown.endAt >= distinction.endLength
               || shown.startLength >= distinction.startLength;
    }

    // The end as long as tells the name apart, the start in what is left; else the start as long as tells it
    // apart, the end in what is left; nothing when neither fits.
    std::optional<Shown> tellingApart(NameDistinction distinction) const {
        if (distinction.endLength <= m_name.size()) {
            const qsizetype endAt = *std::prev(
                std::upper_bound(m_parts.ends.cbegin(), m_parts.ends.cend(), m_name.size() - distinction.endLength));
            if (fits({0, endAt}))
                return Shown{longestStart(endAt), endAt};
        }
        const auto start = std::lower_bound(m_parts.starts.cbegin(), m_parts.starts.cend(), distinction.startLength);
        if (start != m_parts.starts.cend() && fits({*start, m_name.size()}))
            return Shown{*start, earliestEnd([&](qsizetype at) { return fits({*start, at}); })};
        return std::nullopt;
    }

private:
    // A piece of the last word would read as another word (where a number's end reads as that number's).
    bool insideLastWord(qsizetype endAt) const {
        return !m_parts.lastPartIsNumber && m_parts.lastPart > 0 && m_parts.lastPart < endAt && endAt < m_parts.dot;
    }

    // The first place the end may begin where `fitting` holds (it holds for every later one too); the name's
    // end, for no end, where it holds nowhere.
    template <typename Fitting>
    qsizetype earliestEnd(Fitting fitting) const {
        const auto at = std::partition_point(m_parts.ends.cbegin(), m_parts.ends.cend(),
                                             [&](qsizetype end) { return !fitting(end); });
        return at == m_parts.ends.cend() ? m_name.size() : *at;
    }

    // The longest start that fits beside the end that begins at `endAt`, and stops before it.
    qsizetype longestStart(qsizetype endAt) const {
        const auto last = std::upper_bound(m_parts.starts.cbegin(), m_parts.starts.cend(), endAt);
        const auto tooLong = std::partition_point(m_parts.starts.cbegin(), last, [&](qsizetype start) {
            return fits({start, endAt});
        });
        return tooLong == m_parts.starts.cbegin() ? 0 : *std::prev(tooLong);
    }

    const QString& m_name;
    const QFontMetrics& m_metrics;
    int m_width;
    NameParts m_parts;
    int m_room;
};

} // namespace

QString shortenName(const QString& name, const QFontMetrics& metrics, int width, NameDistinction distinction) {
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    if (width < metrics.horizontalAdvance(kEllipsis))
        return {};
    const Shortening shortening(name, metrics, width);
    Shown shown = shortening.balanced();
    if (!shortening.tellsApart(shown, distinction)) {
        if (const std::optional<Shown> apart = shortening.tellingApart(distinction))
            shown = *apart;
    }
    return shortening.text(shown);
}

} // namespace kv
