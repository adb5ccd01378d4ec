// SPDX-License-Identifier: MIT
#include "platform/Localization.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/FileTableModel.h"
#include "screens/frame/FileTableView.h"
#include "support/Patience.h"
#include "support/RowsInSight.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using kv::FileItem;
using kv::FileTableModel;
using kv::ProcessingStatus;

namespace {

FileItem entry(const QString& name) {
    FileItem item;
    item.name = name;
    item.path = QStringLiteral("/in/") + name;
    item.size = 1000;
    return item;
}

// A list the test edits, shown through the adapter with the model tester watching every change.
struct Table {
    QList<FileItem> list;
    FileTableModel model{[this] { return list; },
                         {{"table_column_name", 200, [](const FileItem& i) { return i.name; }, {}, {}},
                          {"table_column_size", 50, [](const FileItem& i) { return QString::number(i.size); },
                           [](const FileItem& i) { return i.outputPath.value_or(QString()); }, {}}}};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    QStringList names() const {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.append(model.index(row, 0).data().toString());
        return shown;
    }
};

} // namespace

TEST(FileTableModel, FollowsTheListWithoutResettingWhileEntriesComeGoAndChange) {
    // Each step edits the list and says which signals the table must give; a reset is wanted only when the
    // kept entries change their order.
    struct Step {
        const char* what;
        std::function<void(QList<FileItem>&)> edit;
        int inserted;
        int removed;
        int changed;
        int resets;
    };
    const FileItem a = entry("a.png"), b = entry("b.png"), c = entry("c.png"), d = entry("d.png");
    const std::vector<Step> steps = {
        {"append two", [&](QList<FileItem>& l) { l << a << b; }, 1, 0, 0, 0},
        {"append one more", [&](QList<FileItem>& l) { l << c; }, 1, 0, 0, 0},
        {"nothing changed", [](QList<FileItem>&) {}, 0, 0, 0, 0},
        {"one entry completes",
         [](QList<FileItem>& l) {
             l[1].status = ProcessingStatus::completed();
             l[1].outputPath = QStringLiteral("/out/b.png");
         },
         0, 0, 1, 0},
        {"the middle one leaves", [](QList<FileItem>& l) { l.removeAt(1); }, 0, 1, 0, 0},
        {"insert between", [&](QList<FileItem>& l) { l.insert(1, d); }, 1, 0, 0, 0},
        {"a failure message changes only",
         [](QList<FileItem>& l) { l[0].status = ProcessingStatus::failed(QStringLiteral("disk full")); }, 0, 0, 1, 0},
        {"reordered", [](QList<FileItem>& l) { std::swap(l[0], l[2]); }, 0, 0, 0, 1},
        {"cleared", [](QList<FileItem>& l) { l.clear(); }, 0, 1, 0, 0},
    };

    Table table;
    QSignalSpy inserted(&table.model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&table.model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&table.model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&table.model, &QAbstractItemModel::modelReset);
    for (const Step& step : steps) {
        inserted.clear();
        removed.clear();
        changed.clear();
        resets.clear();
        step.edit(table.list);
        table.model.refresh();
        EXPECT_EQ(inserted.size(), step.inserted) << step.what;
        EXPECT_EQ(removed.size(), step.removed) << step.what;
        EXPECT_EQ(changed.size(), step.changed) << step.what;
        EXPECT_EQ(resets.size(), step.resets) << step.what;
        QStringList expected;
        for (const FileItem& item : table.list)
            expected.append(item.name);
        EXPECT_EQ(table.names(), expected) << step.what;
    }
}

TEST(FileTableModel, ChangedRowIsTheOneWhoseEntryChanged) {
    Table table;
    table.list = {entry("a.png"), entry("b.png"), entry("c.png")};
    table.model.refresh();
    QSignalSpy changed(&table.model, &QAbstractItemModel::dataChanged);
    table.list[2].outputPath = QStringLiteral("/out/c.png");
    table.model.refresh();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 2);
    EXPECT_EQ(table.model.index(2, 1).data(FileTableModel::DetailRole).toString(), "/out/c.png");
    EXPECT_EQ(table.model.rowOf(table.list[2].id), 2);
    EXPECT_EQ(table.model.index(1, 0).data(FileTableModel::IdRole).toUuid(), table.list[1].id);
}

TEST(FileTableModel, RemovesScatteredRowsInBlocksAndKeepsTheRest) {
    Table table;
    for (int i = 0; i < 8; ++i)
        table.list.append(entry(QStringLiteral("%1.png").arg(i)));
    table.model.refresh();
    QSignalSpy removed(&table.model, &QAbstractItemModel::rowsRemoved);
    // Rows 1-2 and 5-7 go: two blocks, the lower one removed first so row numbers stay valid.
    table.list = {table.list[0], table.list[3], table.list[4]};
    table.model.refresh();
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[0][1].toInt(), 5);
    EXPECT_EQ(removed[0][2].toInt(), 7);
    EXPECT_EQ(removed[1][1].toInt(), 1);
    EXPECT_EQ(removed[1][2].toInt(), 2);
    EXPECT_EQ(table.names(), (QStringList{"0.png", "3.png", "4.png"}));
}

TEST(FileTableModel, RowsAreNeitherSelectableNorEditable) {
    Table table;
    table.list = {entry("a.png")};
    table.model.refresh();
    const Qt::ItemFlags flags = table.model.flags(table.model.index(0, 0));
    EXPECT_TRUE(flags & Qt::ItemIsEnabled);
    EXPECT_FALSE(flags & Qt::ItemIsSelectable);
    EXPECT_FALSE(flags & Qt::ItemIsEditable);
    EXPECT_EQ(table.model.headerData(0, Qt::Horizontal).toString(), kv::L("table_column_name"));
}

namespace {

// The smallest actions view: a fixed-size box that remembers its entry.
class BoxActions : public kv::RowActionsView {
public:
    BoxActions(const FileItem& file, QWidget* parent) : RowActionsView(parent), m_file(file) { setFixedSize(40, 20); }
    void setFile(const FileItem& file) override { m_file = file; }
    const FileItem& file() const override { return m_file; }

private:
    FileItem m_file;
};

// A list of `count` entries in a shown table whose actions column holds a box for each row in or near sight.
struct ActionsTable {
    explicit ActionsTable(int count) : list(entries(count)) {
        view.resize(600, 400);
        view.show();
    }
    static QList<FileItem> entries(int count) {
        QList<FileItem> made;
        for (int i = 0; i < count; ++i)
            made.append(FileItem::forFile(QStringLiteral("/photos/%1.png").arg(i), i));
        return made;
    }
    static kv::FileTableView::Behaviour boxes() {
        kv::FileTableView::Behaviour behaviour;
        behaviour.actionsColumn = 1;
        behaviour.makeActions = [](const FileItem& item, QWidget* parent) { return new BoxActions(item, parent); };
        return behaviour;
    }

    QList<FileItem> list;
    kv::FileTableModel model{[this] { return list; },
                             {{"table_column_name", 200, [](const FileItem& item) { return item.name; }, {}, {}},
                              {"table_column_actions", 60, [](const FileItem&) { return QString(); }, {}, {}}}};
    kv::FileTableView view{model, boxes()};
};

} // namespace

// A list of thousands of entries: only the rows in or near sight get an actions view, and rows scrolled into
// sight get theirs then.
TEST(FileTableView, ActionViewsAreMadeForRowsInSight) {
    ActionsTable table(3000);
    auto& [list, model, view] = table;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kv::test::patienceMs));
    const auto made = [&] { return view.viewport()->findChildren<kv::RowActionsView*>().size(); };
    EXPECT_GT(made(), 0);
    EXPECT_LT(made(), 200);

    QTest::keyClick(view.verticalScrollBar(), Qt::Key_End);
    const QModelIndex last = model.index(2999, 1);
    const auto* lastView = qobject_cast<kv::RowActionsView*>(view.indexWidget(last));
    ASSERT_NE(lastView, nullptr) << "the last row came into sight without its view";
    EXPECT_EQ(lastView->file().id, list.last().id);
    EXPECT_LT(made(), 400);
    // A row never in sight gets its view when asked for it.
    ASSERT_NE(view.actionsView(1500), nullptr);
    EXPECT_EQ(view.actionsView(1500)->file().id, list[1500].id);
}

// Whatever changes what the viewport shows (rows fitted to a content shorter or taller than the default, rows
// of mixed heights, rows removed above, a scroll, a taller viewport), every row in sight has its actions view,
// and a list of ten thousand entries still holds views only for the rows near sight.
TEST(FileTableView, EveryRowInSightHasItsActionViewWhateverTheRowHeights) {
    ActionsTable table(10000);
    auto& [list, model, view] = table;
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kv::test::patienceMs));

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"opened", [] {}},
        // One line of text needs less than the default height, which has room for two.
        {"rows fitted to their content", [&] { view.resizeRowsToContents(); }},
        {"rows of mixed heights",
         [&] {
             for (int row = 0; row < model.rowCount(); ++row)
                 view.setRowHeight(row, row % 3 == 0 ? 90 : 24);
         }},
        {"scrolled to the middle", [&] { view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2); }},
        {"rows removed above the view",
         [&] {
             list.remove(0, 40);
             model.refresh();
         }},
        {"a taller viewport", [&] { view.resize(600, 1000); }},
        {"scrolled to the end", [&] { view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum()); }},
        {"rows shorter again at the end",
         [&] {
             for (int row = model.rowCount() - 60; row < model.rowCount(); ++row)
                 view.setRowHeight(row, 22);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ASSERT_TRUE(kv::test::eventually([&] { return kv::test::rowsInSightWithoutActions(view, 1).isEmpty(); }))
            << "rows in sight without their actions: "
            << kv::test::rowList(kv::test::rowsInSightWithoutActions(view, 1));
        EXPECT_LT(view.work().actionViewsAlive, 100);
    }
}

// A column sized to its cells is as wide as the widest cell its rows have shown, or its title: it grows as wider
// values arrive or rows change, stays as it is when rows leave, and is measured anew when the list empties. The
// name takes the rest; a column the user dragged keeps the user's width.
TEST(FileTableView, AColumnSizedToItsCellsFollowsWhatItsRowsShow) {
    QList<FileItem> list{entry(QStringLiteral("a.png"))};
    kv::FileColumnTexts value{"table_column_size", 50, [](const FileItem& i) { return QString::number(i.size); }, {}, {}};
    // Ten pixels a digit.
    value.cellWidth = [](const FileItem& i) { return 10 * int(QString::number(i.size).size()); };
    kv::FileTableModel model{[&list] { return list; },
                             {{"table_column_name", 200, [](const FileItem& i) { return i.name; }, {}, {}}, value}};
    kv::FileTableView view{model, {}};
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kv::test::patienceMs));
    QHeaderView* header = view.horizontalHeader();
    const int title = header->sectionSizeHint(1);
    const auto expect = [&](int sized, const char* when) {
        QCoreApplication::processEvents();
        EXPECT_EQ(header->sectionSize(1), sized) << when;
        EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), view.viewport()->width())
            << when << ": the name takes the rest";
    };
    ASSERT_LT(title, 150) << "the digits below must outgrow the title";
    expect(std::max(title, 40), "one row of four digits");

    list.append(entry(QStringLiteral("b.png")));
    list.last().size = 123456789012345;
    model.refreshAppended();
    expect(150, "a row of fifteen digits arrives");

    list[0].size = 12345678901234567;
    model.refreshRow(0);
    expect(170, "a row changes to seventeen digits");

    list.removeFirst();
    model.refresh();
    expect(170, "the widest row leaves: the column stays");

    list.clear();
    model.refresh();
    expect(title, "the list empties: the title alone");

    list.append(entry(QStringLiteral("c.png")));
    model.refreshAppended();
    header->resizeSection(1, 90); // the user drags the column
    list.last().size = 123456789012345;
    model.refreshRow(0);
    expect(90, "a column the user sized keeps its width");
}

// Two names share the room the other columns leave, in equal parts, at every window width. A name the user
// drags by its edge keeps that width while the other name takes the rest, whichever of the two was dragged; a
// column sized to its content keeps its width throughout.
TEST(FileTableView, NamesSharingTheRoomSplitItAndADraggedNameKeepsItsWidth) {
    QList<FileItem> list{entry(QStringLiteral("a.png"))};
    const auto text = [](const FileItem& i) { return i.name; };
    kv::FileColumnTexts name{"table_column_name", 200, text, {}, {}};
    kv::FileColumnTexts newName{"rename_preview_new_name", 200, text, {}, {}};
    newName.sharesNameRoom = true;
    kv::FileColumnTexts state{"table_column_status", 50, text, {}, {}};
    state.contentWidth = [] { return 90; };
    kv::FileTableModel model{[&list] { return list; }, {name, newName, state}};
    kv::FileTableView view{model, {}};
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kv::test::patienceMs));
    QHeaderView* header = view.horizontalHeader();
    const int stateWidth = std::max(90, header->sectionSizeHint(2));
    const auto expectWidths = [&](std::optional<int> nameWidth, std::optional<int> newNameWidth, const char* when) {
        QCoreApplication::processEvents();
        SCOPED_TRACE(when);
        EXPECT_EQ(header->sectionSize(2), stateWidth);
        EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + stateWidth, view.viewport()->width())
            << "the names take the rest";
        if (!nameWidth && !newNameWidth) {
            EXPECT_LE(qAbs(header->sectionSize(0) - header->sectionSize(1)), 1) << "in equal parts";
        }
        if (nameWidth) {
            EXPECT_EQ(header->sectionSize(0), *nameWidth);
        }
        if (newNameWidth) {
            EXPECT_EQ(header->sectionSize(1), *newNameWidth);
        }
    };
    // Drags the right edge of a column by `by` pixels, as the pointer does.
    const auto dragEdge = [&](int column, int by) {
        const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + by / 2, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + by, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + by, y));
        QCoreApplication::processEvents();
    };
    expectWidths({}, {}, "at first");
    view.resize(800, 300);
    expectWidths({}, {}, "in a wider window");

    const int before = header->sectionSize(0);
    dragEdge(0, 60);
    const int dragged = header->sectionSize(0);
    EXPECT_NEAR(dragged, before + 60, 2);
    expectWidths(dragged, {}, "the name dragged wider");
    view.resize(700, 300);
    expectWidths(dragged, {}, "the name dragged, in a narrower window");

    const int newNameBefore = header->sectionSize(1);
    dragEdge(1, 40);
    const int newNameDragged = header->sectionSize(1);
    EXPECT_NEAR(newNameDragged, newNameBefore + 40, 2);
    expectWidths({}, newNameDragged, "then the new name dragged: the name takes the rest");
    view.resize(900, 300);
    expectWidths({}, newNameDragged, "the new name dragged, in a wider window");
}
