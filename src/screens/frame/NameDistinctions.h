// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

namespace kv {

// How much of a name it must show to read differently from every other name of its list: this many characters
// (UTF-16 units) of its end, or of its start. 0: no other name to tell it from.
struct NameDistinction {
    qsizetype endLength = 0;
    qsizetype startLength = 0;
    bool operator==(const NameDistinction&) const = default;
};

// For each name, what tells it from every other name of the list; names equal to it do not count (they read
// the same however they are shown). Sorting does the work, so a long list costs n log n comparisons.
QList<NameDistinction> nameDistinctions(const QStringList& names);

// Whether `a`'s characters read backwards come before `b`'s: the order in which names that end alike stand
// together.
struct EndsBefore {
    bool operator()(const QString& a, const QString& b) const;
};

// The names of a list by row, kept in the order of their starts and in the order of their ends as rows come, go
// or are renamed. What tells a name apart is found beside it in those orders, so a row that changes costs log n
// comparisons rather than a pass over the whole list, and a row's distinction is the one nameDistinctions() gives
// it for the whole list.
class ListedNames {
public:
    ListedNames() = default;
    explicit ListedNames(const QStringList& names);

    qsizetype size() const { return m_byRow.size(); }
    const QStringList& byRow() const { return m_byRow; }

    void insert(qsizetype row, const QString& name);
    void remove(qsizetype row, qsizetype count = 1);
    void rename(qsizetype row, const QString& name);

    // What tells the row's name apart; nothing for a row the list does not have.
    NameDistinction distinction(qsizetype row) const;

private:
    void take(const QString& name);
    void release(const QString& name);

    QStringList m_byRow;
    // Each different name, and how many rows hold it: equal names stand together, between the same neighbours.
    std::map<QString, qsizetype> m_byStart;
    std::map<QString, qsizetype, EndsBefore> m_byEnd;
};

} // namespace kv
