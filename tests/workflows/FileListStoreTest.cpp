// SPDX-License-Identifier: MIT
#include "platform/Preferences.h"
#include "workflows/FileListStore.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using kv::FileItem;
using kv::FileListStore;

namespace {

// A table adapter needs to hear of a row before it exists and after; a change names its row.
TEST(FileListStore, SignalsTellWhichRowsChange) {
    // MemoryPreferences keeps the values in memory, so each test starts from an empty store.
    kv::MemoryPreferences preferences;
    FileListStore store(preferences, QStringLiteral("some_files_list"));
    QList<qsizetype> sizeWhenAnnounced;
    // The lambda records the list size when aboutToAppend fires. Getting 0 and then 1 proves the
    // signal comes before the item is inserted.
    QObject::connect(&store, &FileListStore::aboutToAppend, [&](int) { sizeWhenAnnounced << store.items().size(); });
    // appended carries the new row's index as its first argument; the second append reports row 1.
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

    // update finds the entry by id, runs the lambda on it in place, returns true and emits
    // itemChanged with that entry's row.
    EXPECT_TRUE(store.update(second.id, [](FileItem& item) { item.outputSize = 7; }));
    ASSERT_EQ(changedRow.size(), 1);
    EXPECT_EQ(changedRow[0][0].toInt(), 1);
    EXPECT_EQ(store.item(second.id)->outputSize, 7);

    // An id that is not listed makes update return false and emit nothing, so the spy count stays
    // at 1.
    EXPECT_FALSE(store.update(QUuid::createUuid(), [](FileItem& item) { item.size = 0; }));
    EXPECT_EQ(changedRow.size(), 1);

    // replaceAll emits one reset rather than per-row signals. Rows are then renumbered: second
    // moves from row 1 to row 0, and first is gone.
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
    // Confirms that save wrote under the key the store was built with, not under some fixed key.
    ASSERT_TRUE(preferences.journalBytes(QStringLiteral("resize_files_list")));
    // A second store over the same preferences and key reads back what the first one saved.
    FileListStore other(preferences, QStringLiteral("resize_files_list"));
    const QList<FileItem> loaded = other.load();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].id, store.items()[0].id);
}

} // namespace

// A job's start changes nothing in the stored form ("processing" is stored as pending), so nothing is written;
// its end is written, and a new reader sees the list as it is.
TEST(FileListStore, StoresOnlyWhatTheStoredFormShows) {
    kv::MemoryPreferences preferences;
    kv::FileListStore store(preferences, QStringLiteral("list"), kv::FileListStore::Diagnostics::Quiet);
    QList<kv::FileItem> items;
    for (int i = 0; i < 5; ++i)
        items.append(kv::FileItem::forFile(QStringLiteral("/photos/%1.png").arg(i), 100 + i));
    store.replaceAll(items);
    store.save();
    // Builds a fresh store each time, so it reads what was saved, not the first store's memory.
    // Re-encoding the loaded list gives a byte form that can be compared.
    const auto storedNow = [&preferences] {
        return kv::encodeFileList(kv::FileListStore(preferences, QStringLiteral("list")).load());
    };
    EXPECT_EQ(storedNow(), kv::encodeFileList(items));

    // bytesWritten serves here as a write counter. Switching to processing leaves the stored form
    // unchanged, so the following save must add nothing.
    const qint64 written = store.bytesWritten();
    store.update(items[2].id, [](kv::FileItem& item) { item.status = kv::ProcessingStatus::processing(); });
    store.save();
    EXPECT_EQ(store.bytesWritten(), written);

    // Completion with an output path and size does change the stored form, so this save writes the
    // list.
    store.update(items[2].id, [](kv::FileItem& item) {
        item.status = kv::ProcessingStatus::completed();
        item.outputSize = 42;
        item.outputPath = QStringLiteral("/out/2.png");
    });
    kv::FileItem added = kv::FileItem::forFile(QStringLiteral("/photos/new.png"), 7);
    store.append(added);
    store.save();
    EXPECT_EQ(storedNow(), kv::encodeFileList(store.items()));
    // append puts the new entry at the end, index 5, and earlier entries keep their indices.
    EXPECT_EQ(store.indexOf(added.id), 5);
    EXPECT_EQ(store.indexOf(items[4].id), 4);
    EXPECT_EQ(store.indexOf(QUuid::createUuid()), -1);
}

// With two entries sharing one id, both indexOf and update act only on the first. The second keeps
// its size of 1.
TEST(FileListStore, ARepeatedIdFindsItsFirstEntry) {
    kv::MemoryPreferences preferences;
    kv::FileListStore store(preferences, QStringLiteral("list"));
    kv::FileItem first = kv::FileItem::forFile(QStringLiteral("/a.png"), 1);
    kv::FileItem second = first;
    second.path = QStringLiteral("/b.png");
    store.replaceAll({first, second});
    EXPECT_EQ(store.indexOf(first.id), 0);
    store.update(first.id, [](kv::FileItem& item) { item.size = 9; });
    EXPECT_EQ(store.items()[0].size, 9);
    EXPECT_EQ(store.items()[1].size, 1);
}

// A FIFO put where a listed file was would keep the entry's job waiting for ever: restoring drops it.
TEST(FileListStore, RestoringDropsAnEntryWhoseFileIsNowAFifo) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.png"));
    // Creates an empty regular file that stays listed after restore.
    QFile(file).open(QIODevice::WriteOnly);
    const QString fifo = dir.filePath(QStringLiteral("b.png"));
    // mkfifo returns 0 on success; permissions 0600.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    kv::MemoryPreferences preferences;
    // The list is placed in preferences in encoded form, so the store meets both paths only when
    // restoring.
    preferences.setBytes(QStringLiteral("list"), kv::encodeFileList({kv::FileItem::forFile(file, 1),
                                                                     kv::FileItem::forFile(fifo, 1)}));
    kv::FileListStore store(preferences, QStringLiteral("list"), kv::FileListStore::Diagnostics::Quiet);
    // Besides filling the store, restore reports the pending entries. Only the regular file's
    // entry is left, so one job is pending.
    const kv::FileListStore::Restored restored = store.restore();
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items().first().path, file);
    EXPECT_EQ(restored.pending.size(), 1);
}
