// SPDX-License-Identifier: MIT
#include "screens/frame/FileCells.h"
#include "screens/frame/FileTableModel.h"
#include "screens/frame/NameShortening.h"
#include "support/NumberedNames.h"
#include "widgets/Appearance.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace {

using kv::NameCellDelegate;

const QChar kEllipsis(0x2026);

// Whether `name` cut at `at` leaves a piece of a number on either side.
bool endsInsideNumber(const QString& name, qsizetype at) {
    return at > 0 && at < name.size() && name.at(at - 1).isDigit() && name.at(at).isDigit();
}

// A name that does not fit its cell loses its middle, never its end first. Its number and extension stay whole
// while the start keeps a few characters beside them (three at least); where they would leave the start less, the
// start keeps more and the end gives way, and in a cell too narrow for a few characters either side the start has
// the larger share, or all of it: the end shows the whole extension or nothing. A run of digits in the start is
// shown whole or not at all (a piece of it would read as another number); the end may begin inside one, showing
// that number's end. What is shown always fits, on one line, and never splits a character.
TEST(NameCell, ALongNameLosesItsMiddleAndKeepsItsEnd) {
    const QFontMetrics metrics(kv::textStyles::body());
    const auto width = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    const QString accented = QStringLiteral("Fe\u0301te_\u00e9te\u0301_ann\u00e9e_\U0001F600\U0001F600_04.png");
    const QString longName = QStringLiteral("a_very_long_png_file_name_with_many_words_and_digits_1234567.png");
    struct Case {
        QString name;
        int width;
        QString keeps;           // the end that stays whole; empty: only the rules below
        QString startsWith = {}; // the start that stays; empty: only the rules below
        bool startWins = false;  // the start is shown wider than the end (which may be gone)
    };
    std::vector<Case> cases = {
        {"pic_1.png", width("pic_1.png"), "pic_1.png"},
        {"dummy_800x600_1.png", width("dummy_800x600_1.png"), "dummy_800x600_1.png"},
        // A pixel or two more than the text needs: widths of parts and of their sum round apart.
        {"dummy_800x600_17.png", width("dummy_…17.png") + 2, "17.png", "dummy"},
        {"dummy_800x600_17.png", width("dummy_800x60"), "17.png", "dumm"},
        {"dummy_800x600_1.png", width("dummy_8"), "", "du", true},
        {longName, width("a_very_long_png_…1234567.png"), "_1234567.png", "a_very"},
        {longName, width("a_very_…1234567.png") + 2, "1234567.png", "a_very"},
        {longName, width("a_very_long_png"), "", "a_ver"},
        {longName, width("a_very_…ng") + 2, "", "a_very"},
        {longName, width("a_very_l"), "", "a_v", true},
        // Room for a piece of the number beside the start, not for all of it.
        {longName, width("a_very…7.png") + 2, "", "a_ver"},
        {"screenshot_2024-03-18_at_14.52.07_edited_final_0001.png", width("screen…1.png") + 2, "0001.png", "scr"},
        {"screenshot_2024-03-18_at_14.52.07_edited_final_0001.png", width("screenshot_2024-03-18"), "_0001.png",
         "screen"},
        {"a_rather_long_name_of_a_document.txt", width(QString(kEllipsis)) + 1, ""},
        {"a_rather_long_name_of_a_document.txt", 0, ""},
        {accented, width(accented) / 2, ""},
        {accented, width(accented) / 3, ""},
        // Numbers with no separator before them, and cuts that would land within a number at either side.
        {"IMG20240517143255.png", width("IMG202…55.png"), "55.png", "IMG"},
        // The end of a long number, rather than its start: what tells camera names apart.
        {"IMG20240517143255.png", width("IMG20240517143255…") + 1, "17143255.png", "IMG…"},
        {"x_1234567890123.png", width("x_1234….png"), "23.png", "x_…"},
        {"banner-hero-v2-2048x1024-0099.png", width("ban…48x1024-0099.png"), "-0099.png", "ban"},
        {"IMG_20240517_143255.jpg", width("IMG_2…43255.jpg") + 2, "143255.jpg", "IMG"},
        {"Scan12345678 receipts and invoices.pdf", width("Scan1234…ces.pdf"), "", "Scan"},
        // A start that stops before a number leaves the extension room.
        {"Scan12345678 receipts and invoices.pdf", width("Scan12345…"), ".pdf", "Scan"},
    };
    // Every width, from nothing to the whole name, for names with numbers where a cut would fall: at their start,
    // after a few letters, in the middle, in other scripts' digits, and before an extension that has digits too.
    const QString numbered[] = {
        "IMG20240517143255.png",
        "20240517143255.png",
        "20240517_143255.jpg",
        "x_1234567890123.png",
        "banner-hero-v2-2048x1024-0099.png",
        "Scan12345678 receipts and invoices.pdf",
        "Screenshot from 2024-05-17 14-32-55.png",
        "track 01 of 12 - 1999 remaster.mp3",
        QStringLiteral("\u5199\u771f\uff12\uff10\uff12\uff14\uff10\uff15\uff11\uff17.jpg"),
        QStringLiteral("\u0635\u0648\u0631\u0629_\u0662\u0660\u0662\u0664\u0660\u0665\u0661\u0667.png"),
    };
    for (const QString& name : numbered) {
        for (int w = 0; w <= width(name); ++w)
            cases.push_back({name, w, ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " in " + std::to_string(c.width));
        const QString shown = kv::shortenName(c.name, metrics, c.width);
        EXPECT_LE(width(shown), std::max(c.width, 0)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
        if (!c.keeps.isEmpty()) {
            EXPECT_TRUE(shown.endsWith(c.keeps)) << shown.toStdString();
        }
        if (!c.startsWith.isEmpty()) {
            EXPECT_TRUE(shown.startsWith(c.startsWith)) << shown.toStdString();
        }
        if (shown == c.name || shown.isEmpty())
            continue;
        const qsizetype mark = shown.indexOf(kEllipsis);
        ASSERT_GE(mark, 0) << shown.toStdString();
        const QString start = shown.left(mark);
        const QString end = shown.mid(mark + 1);
        EXPECT_TRUE(c.name.startsWith(start) && c.name.endsWith(end)) << shown.toStdString();
        EXPECT_LT(start.size() + end.size(), c.name.size());
        // The end is the whole extension and more, or nothing, and the start stops before it: a piece of the
        // extension would tell nothing.
        if (const qsizetype dot = c.name.lastIndexOf(QLatin1Char('.')); dot > 0) {
            EXPECT_TRUE(end.isEmpty() || end.size() >= c.name.size() - dot) << shown.toStdString();
            EXPECT_LE(start.size(), dot) << shown.toStdString();
        }
        // The start never stops within a run of digits.
        EXPECT_FALSE(endsInsideNumber(c.name, start.size())) << shown.toStdString() << " ends within a number";
        if (c.startWins) {
            EXPECT_GT(width(start), width(end)) << shown.toStdString();
        }
        // A cut inside a character would leave half a pair or an accent without its letter.
        EXPECT_TRUE(start.isValidUtf16() && end.isValidUtf16()) << shown.toStdString();
        EXPECT_FALSE(!end.isEmpty() && end.front().category() == QChar::Mark_NonSpacing) << shown.toStdString();
    }
    EXPECT_EQ(kv::shortenName("dummy_800x600_1.png", metrics, 0), QString());
}

// The forty names, and one of them twice, as a list may hold a file twice.
QStringList cameraAndNumberedNames() {
    QStringList names = kv::test::cameraAndNumberedNames();
    names << names.first();
    return names;
}

// Each name's distinction is the shortest end (or start) that no other, different name shares: one character
// less is shared with some other name. Equal names are not told apart; a name alone has nothing to tell.
TEST(NameCell, ADistinctionIsTheLeastThatNoOtherNameShares) {
    const QStringList lists[] = {
        cameraAndNumberedNames(),
        {"a.png", "ba.png", "a.png", "a.jpg", "scan_0001.png", "scan_0001.png.png", "Scan_0001.png"},
        {"same.png", "same.png"},
        {"alone.png"},
    };
    for (const QStringList& names : lists) {
        const QList<kv::NameDistinction> distinctions = kv::nameDistinctions(names);
        ASSERT_EQ(distinctions.size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString());
            const auto [endLength, startLength] = distinctions[i];
            bool endShared = false;      // one character less of the end is another name's end
            bool startShared = false;
            bool othersDiffer = false;
            for (qsizetype j = 0; j < names.size(); ++j) {
                if (names[j] == names[i])
                    continue;
                othersDiffer = true;
                EXPECT_FALSE(endLength <= names[i].size() && names[j].endsWith(names[i].right(endLength)))
                    << names[j].toStdString() << " shares the end";
                EXPECT_FALSE(startLength <= names[i].size() && names[j].startsWith(names[i].left(startLength)))
                    << names[j].toStdString() << " shares the start";
                endShared = endShared || names[j].endsWith(names[i].right(endLength - 1));
                startShared = startShared || names[j].startsWith(names[i].left(startLength - 1));
            }
            if (othersDiffer) {
                EXPECT_TRUE(endShared && startShared) << "more than tells the name apart";
            } else {
                EXPECT_EQ(endLength, 0);
                EXPECT_EQ(startLength, 0);
            }
        }
    }
}

// In every width from a name cell of 100 pixels (a little less than the converter's name gets in the smallest
// window, beside its format, size, state and buttons) to the widest name, no two different names of a list read
// the same, and no start stops inside a number ("IMG202…", "x_1234…" would read as other numbers). Told no
// distinctions, the four kinds of names read alike in a narrow cell: the list is what tells them apart.
TEST(NameCell, DifferentNamesOfAListReadDifferently) {
    const QFontMetrics metrics(kv::textStyles::body());
    const QStringList names = cameraAndNumberedNames();
    const QList<kv::NameDistinction> distinctions = kv::nameDistinctions(names);
    int widest = 0;
    for (const QString& name : names)
        widest = std::max(widest, metrics.horizontalAdvance(name));
    bool aloneReadAlike = false;
    for (int width = NameCellDelegate::textWidth(100); width <= widest; ++width) {
        SCOPED_TRACE("in " + std::to_string(width));
        std::set<QString> shown;
        std::set<QString> shownAlone;
        for (qsizetype i = 0; i + 1 < names.size(); ++i) { // the last name is the first one again
            const QString text = kv::shortenName(names[i], metrics, width, distinctions[i]);
            EXPECT_TRUE(shown.insert(text).second) << text.toStdString() << " reads like another name";
            EXPECT_LE(metrics.horizontalAdvance(text), width) << text.toStdString();
            const qsizetype mark = text.indexOf(kEllipsis);
            if (mark >= 0) {
                EXPECT_TRUE(names[i].startsWith(text.left(mark)) && names[i].endsWith(text.mid(mark + 1)));
                EXPECT_FALSE(endsInsideNumber(names[i], mark)) << text.toStdString() << " ends within a number";
            }
            aloneReadAlike = !shownAlone.insert(kv::shortenName(names[i], metrics, width)).second
                             || aloneReadAlike;
        }
        EXPECT_EQ(kv::shortenName(names.last(), metrics, width, distinctions.last()),
                  kv::shortenName(names.first(), metrics, width, distinctions.first()))
            << "equal names read the same";
    }
    EXPECT_TRUE(aloneReadAlike) << "the names are told apart without their list: the list shows nothing";
}

// The cell follows its list: a name that arrives beside another and reads like it makes both show what tells them
// apart; when it leaves, or is renamed to something else, the first name reads as it did alone. A job that
// finishes changes nothing.
TEST(NameCell, TheCellTellsNamesApartAsTheListChanges) {
    const QFontMetrics metrics(kv::textStyles::body());
    const QString first = QStringLiteral("banner-hero-v2-2048x1024-0001.png");
    const QString twin = QStringLiteral("banner-hero-v3-2048x1024-0001.png");
    const int width = metrics.horizontalAdvance(QStringLiteral("banner-hero-v2-204…"));
    QList<kv::FileItem> list{kv::FileItem::forFile(QStringLiteral("/a/") + first, 1)};
    kv::FileTableModel model([&list] { return list; },
                             {{"table_column_name", 200, [](const kv::FileItem& item) { return item.name; }, {}, {}}});
    const NameCellDelegate cell(model, [](const kv::FileItem&) { return QStringLiteral("photo.fill"); });
    const QString alone = cell.shownName(0, metrics, width);
    ASSERT_EQ(alone, kv::shortenName(first, metrics, width));
    ASSERT_EQ(alone, kv::shortenName(twin, metrics, width).replace(QStringLiteral("v3"), QStringLiteral("v2")))
        << "the two names read alike on their own";

    list.append(kv::FileItem::forFile(QStringLiteral("/a/") + twin, 1));
    model.refreshAppended();
    EXPECT_TRUE(cell.shownName(0, metrics, width).startsWith(QStringLiteral("banner-hero-v2")));
    EXPECT_TRUE(cell.shownName(1, metrics, width).startsWith(QStringLiteral("banner-hero-v3")));

    list[1].status = kv::ProcessingStatus::completed();
    model.refreshRow(1);
    EXPECT_TRUE(cell.shownName(1, metrics, width).startsWith(QStringLiteral("banner-hero-v3")));

    list[1].name = QStringLiteral("other.png");
    model.refreshRow(1);
    EXPECT_EQ(cell.shownName(0, metrics, width), alone);

    list[1].name = twin;
    model.refreshRow(1);
    list.removeLast();
    model.refresh();
    EXPECT_EQ(cell.shownName(0, metrics, width), alone);
}

// A list whose rows come and go anywhere, in runs, are renamed, moved about and emptied, as the table's adapter
// tells the cell: after each change every row reads as the whole list's names tell it apart.
TEST(NameCell, TheCellFollowsRowsThatComeAndGoAnywhere) {
    const QFontMetrics metrics(kv::textStyles::body());
    const int width = metrics.horizontalAdvance(QStringLiteral("IMG_2024…"));
    const QStringList names = kv::test::cameraAndNumberedNames();
    const auto file = [](const QString& name) { return kv::FileItem::forFile(QStringLiteral("/a/") + name, 1); };
    QList<kv::FileItem> list;
    for (qsizetype i = 0; i < 10; ++i)
        list << file(names[i]);
    kv::FileTableModel model([&list] { return list; },
                             {{"table_column_name", 200, [](const kv::FileItem& item) { return item.name; }, {}, {}}});
    const NameCellDelegate cell(model, [](const kv::FileItem&) { return QStringLiteral("photo.fill"); });
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"rows come at the start, in the middle and at the end",
         [&] {
             list.insert(0, file(names[10]));
             list.insert(5, file(names[11]));
             list.insert(6, file(names[12]));
             list << file(names[13]);
             model.refresh();
         }},
        {"rows come at the end", [&] {
             list << file(names[14]) << file(names[15]);
             model.refreshAppended();
         }},
        {"a file listed twice", [&] {
             list.insert(3, file(names[4]));
             model.refresh();
         }},
        {"rows leave from the middle and the ends",
         [&] {
             list.remove(7, 3);
             list.removeFirst();
             list.removeLast();
             model.refresh();
         }},
        {"a row is renamed like another", [&] {
             list[2].name = names[16];
             model.refreshRow(2);
         }},
        {"the first of the twins is renamed", [&] {
             list[3].name = names[17];
             model.refreshRow(3);
         }},
        {"the rows change order", [&] {
             std::reverse(list.begin(), list.end());
             model.refresh();
         }},
        {"the list empties", [&] {
             list.clear();
             model.refresh();
         }},
        {"rows come to an empty list", [&] {
             list << file(names[18]) << file(names[19]);
             model.refresh();
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        ASSERT_EQ(model.rowCount(), list.size());
        QStringList now;
        for (const kv::FileItem& item : list)
            now << item.name;
        const QList<kv::NameDistinction> distinctions = kv::nameDistinctions(now);
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(cell.shownName(row, metrics, width), kv::shortenName(now[row], metrics, width, distinctions[row]))
                << now[row].toStdString();
    }
}

// A row that comes into a list of ten thousand, leaves it or is renamed costs the cell one name each, with the rows
// read in between as a paint reads them: the list is not read again.
TEST(NameCell, ARowThatChangesCostsOneNameAtAnyListLength) {
    QList<kv::FileItem> list;
    for (int i = 0; i < 10000; ++i)
        list << kv::FileItem::forFile(QStringLiteral("/a/dummy_listed_%1.txt").arg(i, 5, 10, QLatin1Char('0')), 1);
    kv::FileTableModel model([&list] { return list; },
                             {{"table_column_name", 200, [](const kv::FileItem& item) { return item.name; }, {}, {}}});
    const NameCellDelegate cell(model, [](const kv::FileItem&) { return QStringLiteral("photo.fill"); });
    const QFontMetrics metrics(kv::textStyles::body());
    const auto paint = [&] {
        for (int row = model.rowCount() - 30; row < model.rowCount(); ++row)
            static_cast<void>(cell.shownName(row, metrics, 80));
    };
    paint();
    const qint64 before = cell.namesOrdered();
    for (int i = 0; i < 3; ++i) {
        list << kv::FileItem::forFile(QStringLiteral("/out/dummy_1KB_%1.txt").arg(i), 1);
        model.refreshAppended();
        paint();
        list.last().status = kv::ProcessingStatus::completed();
        model.refreshRow(model.rowCount() - 1);
        paint();
    }
    list[5].name = QStringLiteral("renamed.txt");
    model.refreshRow(5);
    paint();
    list.removeAt(7);
    model.refresh();
    paint();
    EXPECT_EQ(cell.namesOrdered() - before, 5);
}

} // namespace
