// SPDX-License-Identifier: MIT
#include "platform/Preferences.h"
#include "workflows/FileListStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using kv::FileItem;
using kv::FileListStore;

namespace {

// A table adapter needs to hear of a row before it exists and after; a change names its row.
TEST(FileListStore, SignalsTellWhichRowsChange) {
    kv::MemoryPreferences preferences;
    FileListStore store(preferences, QStringLiteral("some_files_list"));
    QList<qsizetype> sizeWhenAnnounced;
    QObject::connect(&store, &FileListStore::aboutToAppend, [&](int) { sizeWhenAnnounced << store.items().size(); });
    QSignalSpy appended(&store, &FileListStore::appended);
    QSignalSpy changedRow(&store, &FileListStore::itemChanged);
    QSignalSpy reset(&store, &FileListStore::reset);

    const FileItem first = FileItem::forFile(QStringLiteral("/x/a.png"), 1);
    const FileItem second = FileItem::forFile(QStringLiteral("/x/b.png"), 2);
    store.append(first);
    store.append(second);
    EXPECT_EQ(sizeWhenAnnounced, (QList<qsizetype>{0, 1}));
    ASSERT_EQ(appended.size(), 2);
    EXPECT_EQ(appended[1][0].toInt(), 1);

    EXPECT_TRUE(store.update(second.id, [](FileItem& item) { item.outputSize = 7; }));
    ASSERT_EQ(changedRow.size(), 1);
    EXPECT_EQ(changedRow[0][0].toInt(), 1);
    EXPECT_EQ(store.item(second.id)->outputSize, 7);

    EXPECT_FALSE(store.update(QUuid::createUuid(), [](FileItem& item) { item.size = 0; }));
    EXPECT_EQ(changedRow.size(), 1);

    store.replaceAll({second});
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(store.indexOf(first.id), -1);
    EXPECT_EQ(store.indexOf(second.id), 0);
}

TEST(FileListStore, SavesUnderItsOwnKeyAndLoadsBack) {
    kv::MemoryPreferences preferences;
    FileListStore store(preferences, QStringLiteral("resize_files_list"));
    store.append(FileItem::forFile(QStringLiteral("/x/a.png"), 1));
    store.save();
    ASSERT_TRUE(preferences.contains(QStringLiteral("resize_files_list")));
    FileListStore other(preferences, QStringLiteral("resize_files_list"));
    const QList<FileItem> loaded = other.load();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].id, store.items()[0].id);
}

} // namespace
