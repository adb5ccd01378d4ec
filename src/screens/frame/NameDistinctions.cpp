// SPDX-License-Identifier: MIT
#include "screens/frame/NameDistinctions.h"

#include <algorithm>
#include <numeric>

namespace kv {
namespace {

qsizetype commonStart(QStringView a, QStringView b) {
    const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return differ.first - a.begin();
}

qsizetype commonEnd(QStringView a, QStringView b) {
    const auto differ = std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    return differ.first - a.rbegin();
}

// For each name, one more than the most it has in common (by `common`) with another, different name. In the list
// sorted by `before`, names that share the most with a name stand next to it, so only neighbours are compared.
template <typename Common, typename Before>
QList<qsizetype> longestShared(const QStringList& names, Common common, Before before) {
    QList<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return before(names[a], names[b]); });
    QList<qsizetype> needed(names.size(), 0);
    // A run of equal names shares its neighbours: the names either side of the run.
    for (qsizetype first = 0; first < order.size();) {
        qsizetype last = first;
        while (last + 1 < order.size() && names[order[last + 1]] == names[order[first]])
            ++last;
        const QString& name = names[order[first]];
        qsizetype most = -1;
        if (first > 0)
            most = std::max(most, common(name, names[order[first - 1]]));
        if (last + 1 < order.size())
            most = std::max(most, common(name, names[order[last + 1]]));
        for (qsizetype i = first; i <= last; ++i)
            needed[order[i]] = most + 1;
        first = last + 1;
    }
    return needed;
}

// The same for one name of `sorted` (different names, each once, in the order of `before`): the names either side
// of it there are its neighbours.
template <typename Sorted, typename Common>
qsizetype longestSharedBeside(const Sorted& sorted, const QString& name, Common common) {
    const auto at = sorted.find(name);
    if (at == sorted.end())
        return 0;
    qsizetype most = -1;
    if (at != sorted.begin())
        most = std::max(most, common(name, std::prev(at)->first));
    if (const auto next = std::next(at); next != sorted.end())
        most = std::max(most, common(name, next->first));
    return most + 1;
}

// One row fewer holds `name`; the last one takes it out of `sorted`.
template <typename Sorted>
void forget(Sorted& sorted, const QString& name) {
    const auto at = sorted.find(name);
    if (at != sorted.end() && --at->second == 0)
        sorted.erase(at);
}

} // namespace

bool EndsBefore::operator()(const QString& a, const QString& b) const {
    return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

QList<NameDistinction> nameDistinctions(const QStringList& names) {
    const QList<qsizetype> ends = longestShared(names, commonEnd, EndsBefore());
    const QList<qsizetype> starts =
        longestShared(names, commonStart, [](const QString& a, const QString& b) { return a < b; });
    QList<NameDistinction> distinctions(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        distinctions[i] = {ends[i], starts[i]};
    return distinctions;
}

ListedNames::ListedNames(const QStringList& names) : m_byRow(names) {
    for (const QString& name : names)
        take(name);
}

void ListedNames::insert(qsizetype row, const QString& name) {
    m_byRow.insert(row, name);
    take(name);
}

void ListedNames::remove(qsizetype row, qsizetype count) {
    for (qsizetype i = row; i < row + count; ++i)
        release(m_byRow[i]);
    m_byRow.remove(row, count);
}

void ListedNames::rename(qsizetype row, const QString& name) {
    if (m_byRow[row] == name)
        return;
    release(m_byRow[row]);
    m_byRow[row] = name;
    take(name);
}

NameDistinction ListedNames::distinction(qsizetype row) const {
    if (row < 0 || row >= m_byRow.size())
        return {};
    const QString& name = m_byRow[row];
    return {longestSharedBeside(m_byEnd, name, commonEnd), longestSharedBeside(m_byStart, name, commonStart)};
}

void ListedNames::take(const QString& name) {
    ++m_byStart[name];
    ++m_byEnd[name];
}

void ListedNames::release(const QString& name) {
    forget(m_byStart, name);
    forget(m_byEnd, name);
}

} // namespace kv
