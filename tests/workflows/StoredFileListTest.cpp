// SPDX-License-Identifier: MIT
#include "platform/ListJournal.h"
#include "platform/PathBytes.h"
#include "platform/Preferences.h"
#include "platform/UserFiles.h"
#include "platform/UuidText.h"
#include "support/PermissionsEnforced.h"
#include "support/TestFiles.h"
#include "workflows/FileListStore.h"
#include "workflows/StoredFileList.h"
#include "workflows/WorkflowTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>

using kv::FileItem;
using kv::FileListStore;
using kv::ProcessingStatus;
using kv::StoredFileList;
using kv::test::StoreKind;
using kv::test::storeKinds;

namespace {

const QString key = QStringLiteral("compress_files_list");

FileItem entry(int number) {
    return FileItem::forFile(QStringLiteral("/home/someone/Pictures/holiday/IMG_%1.png").arg(number, 5, 10, QChar(u'0')),
                             100000 + number);
}

QList<FileItem> entries(int count) {
    QList<FileItem> items;
    for (int i = 0; i < count; ++i)
        items.append(entry(i));
    return items;
}

void finish(FileItem& item) {
    item.status = ProcessingStatus::completed();
    item.outputSize = item.size / 2;
    item.outputPath = QStringLiteral("/home/someone/Documents/Kestrovane/") + item.name;
}

// The list a new reader of the store gets, in its stored form (what a restart would see).
QByteArray storedList(kv::Preferences& preferences) {
    return kv::encodeFileList(StoredFileList(preferences, key).read().items);
}

// What a finished job costs the store does not grow with the list: about one entry (and the notes of the file it
// replaces and of what it made), for 100 entries as for 10,000 (the old way wrote the whole list, a hundred times more for the
// longer one).
TEST(StoredFileList, BytesWrittenPerFinishedJobDoNotGrowWithTheList) {
    constexpr int jobs = 300;
    const qsizetype entrySize = kv::encodeFileItem([] { FileItem item = entry(0); finish(item); return item; }()).size();
    for (const StoreKind& kind : storeKinds) {
        QMap<int, double> perJob;
        for (const int count : {100, 10000}) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(count));
            QTemporaryDir dir;
            const std::unique_ptr<kv::Preferences> preferences = kind.make(dir);
            FileListStore list(*preferences, key, FileListStore::Diagnostics::Quiet);
            list.replaceAll(entries(count));
            list.save();
            const qint64 before = list.bytesWritten();
            for (int job = 0; job < jobs; ++job) {
                const FileItem& item = list.items()[qsizetype(job) * count / jobs];
                const QUuid id = item.id;
                list.update(id, [](FileItem& item) { item.status = ProcessingStatus::processing(); });
                list.save();
                const StoredFileList::JobNotes notes = list.jobNotes(id, item.path);
                notes.beforeWork();
                notes.beforePlacing(kv::userfiles::contentNote("compressed"));
                FileItem done = item;
                finish(done);
                notes.finished(done.outputSize, done.outputPath);
                list.update(id, finish);
                list.save();
            }
            perJob[count] = double(list.bytesWritten() - before) / jobs;
            EXPECT_LT(perJob[count], 4.0 * double(entrySize));
            EXPECT_EQ(storedList(*preferences), kv::encodeFileList(list.items()));
        }
        EXPECT_LT(perJob[10000], 1.5 * perJob[100]) << kind.name;
    }
}

// Whatever the list goes through, a new reader finds it exactly as it was at the last save.
TEST(StoredFileList, AReaderAlwaysFindsTheListOfTheLastSave) {
    for (const StoreKind& kind : storeKinds) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir dir;
        const std::unique_ptr<kv::Preferences> preferences = kind.make(dir);
        FileListStore list(*preferences, key, FileListStore::Diagnostics::Quiet);
        QRandomGenerator random(7);
        int made = 0;
        for (int step = 0; step < 400; ++step) {
            const int action = random.bounded(10);
            if (action < 4 || list.items().isEmpty()) {
                list.append(entry(made++));
            } else if (action < 8) {
                const QUuid id = list.items()[random.bounded(int(list.items().size()))].id;
                list.update(id, action == 7 ? [](FileItem& item) { item.status = ProcessingStatus::failed("No space"); }
                                            : finish);
            } else if (action == 8) {
                QList<FileItem> kept;
                for (const FileItem& item : list.items())
                    if (random.bounded(3) != 0)
                        kept.append(item);
                list.replaceAll(kept);
            }
            if (action == 9 || random.bounded(3) == 0) {
                list.save();
                ASSERT_EQ(storedList(*preferences), kv::encodeFileList(list.items())) << "step " << step;
            }
        }
    }
}

// A kill can stop the store anywhere in a record: a new reader then finds the list of the save before, and the
// reader's next save leaves a store with nothing torn in it.
// The same holds for the notes of a job (the file it replaces, what it made): cut short, there is no note.
TEST(StoredFileList, AKillAnywhereLeavesTheListOfASave) {
    kv::MemoryPreferences preferences;
    FileListStore list(preferences, key, FileListStore::Diagnostics::Quiet);
    list.replaceAll(entries(3));
    list.save();
    QList<qsizetype> saveEnds{preferences.journalBytes(key)->size()};
    QList<QByteArray> saved{kv::encodeFileList(list.items())};
    // How many notes the first entry's job has written: none, the file it replaces, then also what it made.
    QList<int> noted{0};
    const StoredFileList::JobNotes notes = list.jobNotes(list.items()[0].id, list.items()[0].path);
    notes.beforeWork();
    notes.beforePlacing(kv::userfiles::contentNote("compressed"));
    saveEnds << preferences.journalBytes(key)->size();
    saved << saved.last();
    noted << 1;
    notes.finished(7, list.items()[0].path);
    saveEnds << preferences.journalBytes(key)->size();
    saved << saved.last();
    noted << 2;
    for (int i = 0; i < 6; ++i) {
        if (i % 2 == 0)
            list.append(entry(10 + i));
        else
            list.update(list.items()[i / 2].id, finish);
        list.save();
        saveEnds << preferences.journalBytes(key)->size();
        saved << kv::encodeFileList(list.items());
        noted << (i == 0 ? 2 : 0);
    }
    const QByteArray whole = *preferences.journalBytes(key);
    for (qsizetype cut = saveEnds.first(); cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        kv::MemoryPreferences killed;
        killed.setJournalBytes(key, whole.left(cut));
        const qsizetype lastSave = std::count_if(saveEnds.cbegin() + 1, saveEnds.cend(),
                                                 [cut](qsizetype end) { return end <= cut; });
        const StoredFileList::Reading reading = StoredFileList(killed, key).read();
        EXPECT_EQ(reading.replacements.size(), noted[lastSave] >= 1 ? 1 : 0);
        EXPECT_EQ(reading.finished.size(), noted[lastSave] >= 2 ? 1 : 0);
        if (noted[lastSave] >= 2) {
            EXPECT_EQ(reading.finished.begin()->outputSize, 7);
            EXPECT_EQ(reading.finished.begin()->outputPath, list.items()[0].path);
        }
        FileListStore restarted(killed, key, FileListStore::Diagnostics::Quiet);
        restarted.replaceAll(restarted.load());
        EXPECT_EQ(kv::encodeFileList(restarted.items()), saved[lastSave]);
        restarted.append(entry(99));
        restarted.save();
        EXPECT_FALSE(kv::journalformat::parse(*killed.journalBytes(key)).torn);
        EXPECT_EQ(storedList(killed), kv::encodeFileList(restarted.items()));
    }
}

// Whole records that do not fit the list are not as this program writes them, nor are junk, an empty file or a
// first record that cannot be whole: the list cannot be read. It is kept aside, never deleted, the person is told
// once, and the tool starts with an empty list.
TEST(StoredFileList, AListThatCannotBeReadIsKeptAsideAndThePersonToldOnce) {
    const QList<FileItem> two = entries(2);
    FileItem other = entry(5);
    finish(other);
    const auto changed = [](qsizetype row, const FileItem& item) {
        return kv::JournalRecord{'C', QByteArray::number(row) + ' ' + kv::encodeFileItem(item)};
    };
    const kv::JournalRecord list{'L', kv::encodeFileList(two)};
    const QByteArray header = kv::journalformat::header();
    const struct Case {
        const char* what;
        QByteArray stored;
    } cases[] = {
        {"not a store", "[]"},
        {"junk", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + QByteArray(300, '\xff')},
        {"an empty file", ""},
        {"a header and nothing", header},
        {"a first record of an impossible length", header + "L 99999999999999 00000000\n[]\n"},
        {"no whole list first", header + kv::journalformat::frame({{'A', kv::encodeFileItem(other)}})},
        {"a list that is no list", header + kv::journalformat::frame({{'L', "[{\"id\": 3}]"}})},
        {"a change of a row beyond the list", header + kv::journalformat::frame({list, changed(2, other)})},
        {"a change of another entry", header + kv::journalformat::frame({list, changed(1, other)})},
        {"an appended entry that is no entry", header + kv::journalformat::frame({list, {'A', "{}"}})},
        {"a record of an unknown kind", header + kv::journalformat::frame({list, {'Z', "{}"}})},
        {"a note that names no entry", header + kv::journalformat::frame({list, {'R', "x - /a.png"}})},
        {"a note of no file", header + kv::journalformat::frame({list, {'R', kv::uuidText(two[0].id).toLatin1() + " -"}})},
        {"a finished job of no size",
         header + kv::journalformat::frame({list, {'F', kv::uuidText(two[0].id).toLatin1() + " x /a.png"}})},
        {"a finished job's output that is no path",
         header + kv::journalformat::frame({list, {'F', kv::uuidText(two[0].id).toLatin1() + " 7 a.png"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv::MemoryPreferences preferences;
        QStringList told;
        preferences.setListNotice([&told](const QString& list, const QString& message) { told << list + ": " + message; });
        preferences.setJournalBytes(key, c.stored);
        const StoredFileList::Reading reading = StoredFileList(preferences, key).read();
        EXPECT_EQ(reading.found, StoredFileList::Found::Unreadable);
        EXPECT_TRUE(reading.items.isEmpty());
        EXPECT_FALSE(reading.problem.isEmpty());
        EXPECT_FALSE(preferences.journalBytes(key));
        EXPECT_EQ(preferences.journalSetAside(key), QList<QByteArray>{c.stored});
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].startsWith(key + QStringLiteral(": "))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("memory (set aside 1)"))) << "names where it is kept";
        EXPECT_EQ(StoredFileList(preferences, key).read().found, StoredFileList::Found::Nothing);
        EXPECT_EQ(told.size(), 1) << "told once";
    }
}

// Damage after whole records (not what a kill leaves): the entries before it are listed, the file as it was is
// kept aside, the person is told, and the store holds the readable list again.
TEST(StoredFileList, ADamagedEndKeepsTheEntriesBeforeItAndTheFileAside) {
    kv::MemoryPreferences preferences;
    QStringList told;
    preferences.setListNotice([&told](const QString&, const QString& message) { told << message; });
    QList<FileItem> items = entries(3);
    const QByteArray stored = kv::journalformat::header()
                              + kv::journalformat::frame({{'L', kv::encodeFileList(items.mid(0, 2))},
                                                          {'A', kv::encodeFileItem(items[2])}})
                              + "some bytes that are no record at all, written over the end of the list\n";
    preferences.setJournalBytes(key, stored);
    const StoredFileList::Reading reading = StoredFileList(preferences, key).read();
    EXPECT_EQ(reading.found, StoredFileList::Found::List);
    EXPECT_EQ(kv::encodeFileList(reading.items), kv::encodeFileList(items));
    EXPECT_EQ(preferences.journalSetAside(key), QList<QByteArray>{stored});
    EXPECT_EQ(told.size(), 1);
    ASSERT_TRUE(preferences.journalBytes(key));
    EXPECT_FALSE(kv::journalformat::parse(*preferences.journalBytes(key)).torn);
    EXPECT_EQ(storedList(preferences), kv::encodeFileList(items));
}

// A store that grew by copies of one entry, or by the same change over and over, is read at the cost of the
// list: a record that repeats a listed entry is passed over, and the records are folded into the list as it is
// read, so that the store is the list's size from then on. The notes of a pending entry's job survive the fold.
TEST(StoredFileList, RepeatedEntriesArePassedOverAndALongStoreIsFoldedOnReading) {
    for (const StoreKind& kind : storeKinds) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir dir;
        const std::unique_ptr<kv::Preferences> preferences = kind.make(dir);
        QList<FileItem> items = entries(3);
        FileItem copy = items[0];
        copy.name = QStringLiteral("a copy.png");
        FileItem done = items[2];
        finish(done);
        QList<kv::JournalRecord> records{{'L', kv::encodeFileList({items[0], items[1], copy, items[2]})}};
        for (int i = 0; i < 20000; ++i)
            records.append({'A', kv::encodeFileItem(copy)});
        records.append({'R', kv::uuidText(items[1].id).toLatin1() + " - /home/someone/Pictures/replaced.png"});
        // The same change over and over, with a note between two of them: the later one still settles the note,
        // which then does not speak for the entry's next run.
        for (int i = 0; i < 20000; ++i) {
            records.append({'C', "2 " + kv::encodeFileItem(done)});
            if (i == 10)
                records.append({'R', kv::uuidText(items[2].id).toLatin1() + " - /home/someone/Pictures/done.png"});
        }
        records.append({'C', "2 " + kv::encodeFileItem(items[2])});
        const QByteArray bloated = kv::journalformat::header() + kv::journalformat::frame(records);
        const QString file = dir.filePath(QStringLiteral("lists/") + key + QStringLiteral(".journal"));
        if (auto* memory = dynamic_cast<kv::MemoryPreferences*>(preferences.get())) {
            memory->setJournalBytes(key, bloated);
        } else {
            ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("lists"))));
            kv::test::writeFile(file, bloated);
        }
        const auto storedSize = [&] {
            auto* memory = dynamic_cast<kv::MemoryPreferences*>(preferences.get());
            return memory ? memory->journalBytes(key)->size() : QFileInfo(file).size();
        };

        for (int reading = 0; reading < 2; ++reading) {
            SCOPED_TRACE(reading);
            const StoredFileList::Reading read = StoredFileList(*preferences, key).read();
            ASSERT_EQ(read.found, StoredFileList::Found::List);
            EXPECT_EQ(kv::encodeFileList(read.items), kv::encodeFileList(items));
            EXPECT_FALSE(read.replacements.contains(items[2].id)) << "its entry was stored as done after it";
            ASSERT_TRUE(read.replacements.contains(items[1].id));
            EXPECT_EQ(read.replacements.value(items[1].id).destination, QStringLiteral("/home/someone/Pictures/replaced.png"));
            EXPECT_LT(storedSize(), 2 * kv::encodeFileList(items).size()) << "folded: " << storedSize() << " bytes";
        }
    }
}

// A list that cannot be opened (no permission here) is not an empty list: the tool starts empty, the person is
// told, and saving the tool's new list leaves the stored one as it is, to be read once it can be. A list made
// read-only is read, and left as it is.
TEST(StoredFileList, AListThatCannotBeOpenedOrChangedIsNeverReplaced) {
    const kv::test::PermissionsEnforced enforced;
    QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("Kestrovane.conf"));
    const QString file = dir.filePath(QStringLiteral("lists/") + key + QStringLiteral(".journal"));
    kv::SettingsPreferences first(conf);
    FileListStore list(first, key, FileListStore::Diagnostics::Quiet);
    list.replaceAll(entries(3));
    list.save();
    const QByteArray saved = kv::test::readFile(file);

    const struct {
        const char* what;
        mode_t mode;
        qsizetype restored;
        int error;
    } cases[] = {{"no permission", 0, 0, EACCES}, {"read-only", 0400, 3, EACCES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
        kv::SettingsPreferences again(conf);
        QStringList told;
        again.setListNotice([&told](const QString&, const QString& message) { told << message; });
        FileListStore restarted(again, key, FileListStore::Diagnostics::Quiet);
        EXPECT_EQ(restarted.restore().storedCount, c.restored);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(file)) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QString::fromLocal8Bit(std::strerror(c.error)))) << told[0].toStdString();
        restarted.append(entry(9));
        restarted.save();
        restarted.replaceAll({});
        restarted.save();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
        EXPECT_EQ(kv::test::readFile(file), saved);
    }
    EXPECT_EQ(storedList(first), kv::encodeFileList(list.items()));
}

// A list kept behind a symbolic link (a dotfile manager's) is restored through the link and saved through it:
// the link stays, and the file it leads to holds the new list.
TEST(StoredFileList, AListBehindALinkIsReadAndSavedThroughTheLink) {
    QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("Kestrovane.conf"));
    const QString link = dir.filePath(QStringLiteral("lists/") + key + QStringLiteral(".journal"));
    const QString real = dir.filePath(QStringLiteral("dotfiles/compress.journal"));
    kv::SettingsPreferences preferences(conf);
    FileListStore list(preferences, key, FileListStore::Diagnostics::Quiet);
    list.replaceAll(entries(3));
    list.save();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(real).absolutePath()));
    ASSERT_TRUE(QFile::rename(link, real));
    ASSERT_TRUE(QFile::link(real, link));

    kv::SettingsPreferences again(conf);
    FileListStore restarted(again, key, FileListStore::Diagnostics::Quiet);
    restarted.replaceAll(restarted.load());
    EXPECT_EQ(kv::encodeFileList(restarted.items()), kv::encodeFileList(list.items()));
    restarted.append(entry(9));
    restarted.save();
    restarted.update(restarted.items()[0].id, finish);
    restarted.save();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_EQ(kv::test::folderEntries(QFileInfo(link).absolutePath()), QStringList{QFileInfo(link).fileName()});
    EXPECT_EQ(storedList(again), kv::encodeFileList(restarted.items()));
}

// A list an earlier version kept as one value in the preferences is taken over once: it moves to the list's own
// store and the value goes. An unreadable one is kept aside under a key of its own; a value left beside a store
// (a take-over a kill cut short) gives way to the store.
TEST(StoredFileList, AListStoredByAnEarlierVersionIsTakenOverOnce) {
    for (const StoreKind& kind : storeKinds) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir dir;
        const std::unique_ptr<kv::Preferences> preferences = kind.make(dir);
        const QList<FileItem> earlier = entries(3);
        preferences->setBytes(key, kv::encodeFileList(earlier));
        const StoredFileList::Reading reading = StoredFileList(*preferences, key).read();
        EXPECT_EQ(reading.found, StoredFileList::Found::List);
        EXPECT_EQ(kv::encodeFileList(reading.items), kv::encodeFileList(earlier));
        EXPECT_FALSE(preferences->contains(key));
        EXPECT_EQ(storedList(*preferences), kv::encodeFileList(earlier));

        preferences->setBytes(key, kv::encodeFileList(entries(1)));
        EXPECT_EQ(storedList(*preferences), kv::encodeFileList(earlier)) << "the list's own store holds the list";
        EXPECT_FALSE(preferences->contains(key));

        QTemporaryDir otherDir;
        const std::unique_ptr<kv::Preferences> unreadable = kind.make(otherDir);
        QStringList told;
        unreadable->setListNotice([&told](const QString&, const QString& message) { told << message; });
        unreadable->setBytes(key, "not json");
        EXPECT_EQ(StoredFileList(*unreadable, key).read().found, StoredFileList::Found::Unreadable);
        EXPECT_FALSE(unreadable->contains(key));
        EXPECT_EQ(unreadable->bytesValue(key + QStringLiteral("_damaged")), QByteArray("not json")) << "kept aside";
        EXPECT_EQ(told.size(), 1);
        EXPECT_EQ(StoredFileList(*unreadable, key).read().found, StoredFileList::Found::Nothing);
    }
}

// Jobs note the files they are about to replace, and what they made, from their workers while the main thread
// saves and folds the list: a reader finds each note of an entry still pending, with the file and what its result
// held or what was made, and none once the entry is stored as done, also after the entry runs again.
TEST(StoredFileList, NotesOfRunningJobsLastUntilTheirEntriesAreDone) {
    for (const StoreKind& kind : storeKinds) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir dir;
        const std::unique_ptr<kv::Preferences> preferences = kind.make(dir);
        FileListStore list(*preferences, key, FileListStore::Diagnostics::Quiet);
        list.replaceAll(entries(300));
        list.save();
        constexpr int noted = 64;
        QList<StoredFileList::JobNotes> notes;
        QList<QString> destinations;
        for (int i = 0; i < noted; ++i) {
            destinations << dir.filePath(QStringLiteral("photo %1.jpg").arg(i));
            if (i % 2 == 0) // half of them replace a file, half put one where there was none
                kv::test::writeFile(destinations.last(), QByteArray(i + 1, 'x'));
            notes << list.jobNotes(list.items()[i].id, destinations.last());
        }
        std::vector<std::thread> workers;
        for (int w = 0; w < 4; ++w)
            workers.emplace_back([&notes, w] {
                for (int i = w; i < noted; i += 4) {
                    notes[i].beforeWork();
                    notes[i].beforePlacing(kv::userfiles::contentNote(QByteArray::number(i)));
                    if (i % 3 == 0) // and these got to the end of their work
                        notes[i].finished(i, QStringLiteral("/out/%1.jpg").arg(i));
                }
            });
        int folds = 0; // saves that wrote the whole list
        for (int step = 0; step < 3000; ++step) {
            const QUuid id = list.items()[noted + step % 235].id; // each entry turns failed, then done, then failed
            list.update(id, step % 2 ? finish : [](FileItem& item) { item.status = ProcessingStatus::failed("No"); });
            const qint64 before = list.bytesWritten();
            list.save();
            folds += list.bytesWritten() - before > 32 * 1024;
        }
        for (std::thread& worker : workers)
            worker.join();
        EXPECT_GE(folds, 3);
        list.replaceAll(list.items()); // and once more, whole
        list.save();

        StoredFileList::Reading reading = StoredFileList(*preferences, key).read();
        ASSERT_EQ(reading.replacements.size(), noted);
        for (int i = 0; i < noted; ++i) {
            const StoredFileList::Replacement replacement = reading.replacements.value(list.items()[i].id);
            EXPECT_EQ(replacement.destination, destinations[i]);
            EXPECT_EQ(replacement.result, kv::userfiles::contentNote(QByteArray::number(i))) << i;
            const auto finished = reading.finished.constFind(list.items()[i].id);
            ASSERT_EQ(finished != reading.finished.cend(), i % 3 == 0) << i;
            if (i % 3 == 0) {
                EXPECT_EQ(finished->outputSize, i);
                EXPECT_EQ(finished->outputPath, QStringLiteral("/out/%1.jpg").arg(i));
            }
        }

        const QUuid first = list.items()[0].id;
        list.update(first, finish);
        list.save();
        EXPECT_FALSE(StoredFileList(*preferences, key).read().replacements.contains(first));
        list.update(first, [](FileItem& item) { item.status = ProcessingStatus::pending(); }); // run again
        list.save();
        list.replaceAll(list.items());
        list.save();
        reading = StoredFileList(*preferences, key).read();
        EXPECT_FALSE(reading.replacements.contains(first)) << "the earlier job's note does not speak for this run";
        EXPECT_FALSE(reading.finished.contains(first));
        EXPECT_EQ(reading.replacements.size(), noted - 1);
    }
}

// The notes earlier versions wrote before a replace (what was at the path, by times; for a link, its target's
// after " -> "; "-" for nothing) are still read, with the right path, as notes that name no result of the job.
TEST(StoredFileList, NotesOfEarlierVersionsAreReadAsNamingNoResult) {
    const QList<FileItem> items = entries(5);
    const struct {
        QByteArray before;
        QString destination;
        QByteArray result;
    } notes[] = {
        {"2049:131:5120:1765000000.5", "/home/someone/Pictures/IMG 0.png", {}},
        {"2049:131:5120:1765000000.5:1765000000.7", "/home/someone/Pictures/IMG_1.png", {}},
        {"2049:17:12:1765000000.5:1765000000.5 -> 2049:131:5120:1765000000.5:1765000000.7",
         "/home/someone/Pictures/link to IMG_2.png", {}},
        {"-", "/home/someone/Pictures/IMG_3.png", {}},
        {kv::userfiles::contentNote("compressed"), "/home/someone/Pictures/IMG_4.png",
         kv::userfiles::contentNote("compressed")},
    };
    QList<kv::JournalRecord> records{{'L', kv::encodeFileList(items)}};
    for (qsizetype i = 0; i < items.size(); ++i)
        records.append({'R', kv::uuidText(items[i].id).toLatin1() + ' ' + notes[i].before + ' '
                                 + kv::pathBytes(notes[i].destination)});
    kv::MemoryPreferences preferences;
    preferences.setJournalBytes(key, kv::journalformat::header() + kv::journalformat::frame(records));
    const StoredFileList::Reading reading = StoredFileList(preferences, key).read();
    ASSERT_EQ(reading.replacements.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(notes[i].before.toStdString());
        EXPECT_EQ(reading.replacements.value(items[i].id).destination, notes[i].destination);
        EXPECT_EQ(reading.replacements.value(items[i].id).result, notes[i].result);
    }
}

// Two processes saving one list: each save leaves one of the two lists whole, never a mix of both.
TEST(StoredFileList, TwoWritersLeaveTheLastOnesListWhole) {
    QTemporaryDir dir;
    kv::SettingsPreferences preferences(dir.filePath(QStringLiteral("Kestrovane.conf")));
    FileListStore first(preferences, key, FileListStore::Diagnostics::Quiet);
    FileListStore second(preferences, key, FileListStore::Diagnostics::Quiet);
    first.replaceAll(entries(4));
    first.save();
    second.replaceAll(second.load());
    second.append(entry(40));
    second.save();
    EXPECT_EQ(storedList(preferences), kv::encodeFileList(second.items()));
    first.update(first.items()[1].id, finish);
    first.save();
    EXPECT_EQ(storedList(preferences), kv::encodeFileList(first.items()));
    second.update(second.items()[0].id, finish);
    second.save();
    EXPECT_EQ(storedList(preferences), kv::encodeFileList(second.items()));
}

} // namespace
