// SPDX-License-Identifier: MIT
#include "screens/frame/NameDistinctions.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using kv::ListedNames;
using kv::NameDistinction;

std::string describe(const QStringList& names) { return names.join(QStringLiteral(" | ")).toStdString(); }

void expectSameAsTheWholeList(const ListedNames& listed, const QStringList& names) {
    ASSERT_EQ(listed.byRow(), names);
    const QList<NameDistinction> whole = kv::nameDistinctions(names);
    for (qsizetype row = 0; row < names.size(); ++row) {
        const NameDistinction kept = listed.distinction(row);
        EXPECT_EQ(kept, whole[row]) << "row " << row << " (" << names[row].toStdString() << "): end "
                                    << kept.endLength << " / " << whole[row].endLength << ", start "
                                    << kept.startLength << " / " << whole[row].startLength << " in "
                                    << describe(names);
    }
}

// Names built from a few pieces, so that lists hold equal names, names that are the start or the end of others
// (the empty name too), names that differ in one character, and characters outside the first plane.
QString pieceName(std::mt19937& random) {
    static const QString pieces[] = {
        QStringLiteral("IMG_"), QStringLiteral("img"), QStringLiteral("a"),    QStringLiteral("b"),
        QStringLiteral("_1"),   QStringLiteral("_12"), QStringLiteral("2024"), QStringLiteral(".png"),
        QStringLiteral(".jpg"), QStringLiteral("\U0001F600"), QStringLiteral("\U0001F601"),
    };
    std::uniform_int_distribution<int> count(0, 4);
    std::uniform_int_distribution<int> piece(0, int(std::size(pieces)) - 1);
    QString name;
    for (int i = count(random); i > 0; --i)
        name += pieces[piece(random)];
    return name;
}

// Rows inserted anywhere, removed a few at a time and renamed (to their own name, to another row's, to a new
// one), thousands of times: after each change every row's distinction is the one the whole list gives it.
TEST(ListedNames, EachChangeLeavesTheDistinctionsOfTheWholeList) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        QStringList names;
        for (int i = 0; i < 12; ++i)
            names << pieceName(random);
        ListedNames listed(names);
        expectSameAsTheWholeList(listed, names);
        for (int step = 0; step < 1500 && !testing::Test::HasFailure(); ++step) {
            const int change = std::uniform_int_distribution<int>(0, 9)(random);
            const auto anyRow = [&](qsizetype extra) {
                return std::uniform_int_distribution<qsizetype>(0, names.size() - 1 + extra)(random);
            };
            if (names.isEmpty() || change < 4) {
                const qsizetype row = anyRow(1);
                const QString name = !names.isEmpty() && change == 0 ? names[anyRow(0)] : pieceName(random);
                names.insert(row, name);
                listed.insert(row, name);
            } else if (change < 7 && names.size() > 1) {
                const qsizetype row = anyRow(0);
                const qsizetype count = std::min<qsizetype>(names.size() - row, 1 + change % 3);
                names.remove(row, count);
                listed.remove(row, count);
            } else {
                const qsizetype row = anyRow(0);
                const QString name = change == 7 ? names[row] : change == 8 ? names[anyRow(0)] : pieceName(random);
                names[row] = name;
                listed.rename(row, name);
            }
            expectSameAsTheWholeList(listed, names);
        }
    }
}

// The last of two equal names to leave takes its place in the order with it; a row the list does not have tells
// nothing apart, nor does an empty list.
TEST(ListedNames, EqualNamesAndMissingRows) {
    ListedNames listed({QStringLiteral("a.png"), QStringLiteral("a.png"), QStringLiteral("ab.png")});
    EXPECT_EQ(listed.distinction(0), (NameDistinction{5, 2}));
    listed.remove(0);
    EXPECT_EQ(listed.distinction(0), (NameDistinction{5, 2}));
    listed.remove(0);
    EXPECT_EQ(listed.distinction(0), NameDistinction{});
    listed.rename(0, QStringLiteral("b.png"));
    listed.insert(0, QStringLiteral("b.png"));
    EXPECT_EQ(listed.distinction(1), NameDistinction{});
    EXPECT_EQ(listed.distinction(2), NameDistinction{});
    EXPECT_EQ(listed.distinction(-1), NameDistinction{});
    EXPECT_EQ(ListedNames().distinction(0), NameDistinction{});
}

} // namespace
