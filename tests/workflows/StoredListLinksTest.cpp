// SPDX-License-Identifier: MIT
// A stored list reached through a symbolic link: read and saved through the link while it leads to a list; when
// it leads to anything else, the file it leads to stays as and where it is, only the link is kept aside, and the
// person is told once, with both names.
#include "platform/ListJournal.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "support/TestFiles.h"
#include "workflows/StoredFileList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using kv::FileItem;
using kv::StoredFileList;

namespace {

// The name the store is asked for; on disk the list lives at lists/<key>.journal, and anything
// kept aside is found by the prefix <key>.journal.damaged-.
const QString key = QStringLiteral("compress_files_list");

// Builds `count` items with distinct paths and sizes 1000 + i, so entries(3) gives IMG_0 to IMG_2
// sized 1000 to 1002, and lists of different lengths encode differently.
QList<FileItem> entries(int count) {
    QList<FileItem> items;
    for (int i = 0; i < count; ++i)
        items.append(FileItem::forFile(QStringLiteral("/home/someone/Pictures/IMG_%1.png").arg(i), 1000 + i));
    return items;
}

// A well-formed stored list: the journal header followed by one frame holding the given records.
QByteArray storedForm(const QList<kv::JournalRecord>& records) {
    return kv::journalformat::header() + kv::journalformat::frame(records);
}

// Which notice the person gets. The Link kinds apply when the place is a link, and their message
// also names the file the link leads to.
enum class Told { Nothing, Damaged, PartlyDamaged, LinkDamaged, LinkPartlyDamaged };
// Where the list is saved once the tool saves again.
enum class SavedIn { OwnFile, FileBehindTheLink };

// One arrangement of the list's place, with what read() must report (found, listed), the notice
// expected and where the next save must land.
struct Case {
    const char* what;
    // What the list's place is: a file of these bytes (no target), or a link to `target`, which holds `bytes`
    // (nothing: a link to nothing yet); `chain` puts a second link between them.
    QString target;
    std::optional<QByteArray> bytes;
    bool chain;
    StoredFileList::Found found;
    qsizetype listed;
    Told told;
    SavedIn savedIn;
};

TEST(StoredListLinks, ALinkToAnythingButAListLeavesThatFileAndKeepsTheLinkAside) {
    const QList<FileItem> two = entries(2);
    const QByteArray list = storedForm({{'L', kv::encodeFileList(two)}});
    // The header followed by a line that is no framed record, so nothing can be read and the read
    // reports Unreadable with no items.
    const QByteArray damagedList = kv::journalformat::header() + "a record that is none\n";
    // A whole list with bytes after it: the two items still read back, but the trailing bytes call
    // for a partly-damaged notice.
    const QByteArray damagedEnd = list + "bytes written over the end of the list, which are no record\n";
    const QByteArray notes = "buy milk\ncall the bank\n";
    const QString todo = QStringLiteral("notes/todo.txt");
    const QString dotfile = QStringLiteral("dotfiles/compress.journal");
    using F = StoredFileList::Found;
    const Case cases[] = {
        {"a link to a person's notes", todo, notes, false, F::Unreadable, 0, Told::LinkDamaged, SavedIn::OwnFile},
        {"a link to a damaged list", dotfile, damagedList, false, F::Unreadable, 0, Told::LinkDamaged,
         SavedIn::OwnFile},
        {"a chain of links to a person's notes", todo, notes, true, F::Unreadable, 0, Told::LinkDamaged,
         SavedIn::OwnFile},
        {"a link to a list whose end is damaged", dotfile, damagedEnd, false, F::List, 2, Told::LinkPartlyDamaged,
         SavedIn::OwnFile},
        {"a link to a list", dotfile, list, false, F::List, 2, Told::Nothing, SavedIn::FileBehindTheLink},
        {"a chain of links to a list", dotfile, list, true, F::List, 2, Told::Nothing, SavedIn::FileBehindTheLink},
        {"a link to nothing yet", dotfile, std::nullopt, false, F::Nothing, 0, Told::Nothing,
         SavedIn::FileBehindTheLink},
        {"a damaged file", {}, damagedList, false, F::Unreadable, 0, Told::Damaged, SavedIn::OwnFile},
        {"a file whose end is damaged", {}, damagedEnd, false, F::List, 2, Told::PartlyDamaged, SavedIn::OwnFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so links and kept-aside files of one case never show up in
        // the next.
        QTemporaryDir dir;
        const QString lists = dir.filePath(QStringLiteral("lists"));
        const QString place = lists + QLatin1Char('/') + key + QStringLiteral(".journal");
        // An empty target means the place is a plain file rather than a link.
        const QString target = c.target.isEmpty() ? QString() : dir.filePath(c.target);
        const QString step = dir.filePath(QStringLiteral("dotfiles/step"));
        ASSERT_TRUE(QDir().mkpath(lists));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("notes"))));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("dotfiles"))));
        if (target.isEmpty()) {
            // Every plain-file case gives bytes, so the dereference holds.
            kv::test::writeFile(place, *c.bytes);
        } else {
            if (c.bytes)
                kv::test::writeFile(target, *c.bytes);
            // With a chain the place leads to `step`, which leads to the target. A link can be
            // made before its target exists, which is how "a link to nothing yet" arises.
            ASSERT_TRUE(QFile::link(c.chain ? step : target, place));
            if (c.chain) {
                ASSERT_TRUE(QFile::link(target, step));
            }
        }
        struct stat before {};
        // The inode taken before reading lets the later check prove the target was neither
        // replaced nor renamed away.
        const bool targetThere = !target.isEmpty() && ::stat(QFile::encodeName(target).constData(), &before) == 0;
        // This resolves every link in the chain, so the expected message names the final file
        // rather than `step`.
        const QString shownTarget = QFileInfo(target).canonicalFilePath();
        // Listings of both folders, kept to show later that nothing was made or moved beside the
        // target.
        const QStringList notesBefore = kv::test::folderEntries(dir.filePath(QStringLiteral("notes")));
        const QStringList dotfilesBefore = kv::test::folderEntries(dir.filePath(QStringLiteral("dotfiles")));

        kv::SettingsPreferences preferences(dir.filePath(QStringLiteral("Kestrovane.conf")));
        QStringList told;
        // Collects every notice, and each one must concern this list's key.
        preferences.setListNotice([&told](const QString& list, const QString& message) {
            EXPECT_EQ(list, key);
            told << message;
        });
        StoredFileList stored(preferences, key);
        const StoredFileList::Reading reading = stored.read();
        EXPECT_EQ(reading.found, c.found);
        EXPECT_EQ(reading.items.size(), c.listed);

        // Exactly one kept-aside entry must exist when a notice is expected. Hidden and System
        // widen the filter, so the entry is counted whatever kind it is.
        QStringList aside = QDir(lists).entryList({key + QStringLiteral(".journal.damaged-*")},
                                                   QDir::Files | QDir::System | QDir::Hidden);
        // On failure the names found are printed, to show what was kept aside.
        ASSERT_EQ(aside.size(), c.told == Told::Nothing ? 0 : 1) << aside.join(u' ').toStdString();
        const QString keptAs = aside.isEmpty() ? QString() : lists + QLatin1Char('/') + aside[0];
        // Only the damaged kinds carry this reason text; the partly-damaged messages take no
        // reason argument.
        const QString reason = kv::L("stored_list_reason_damaged");
        QString expected;
        switch (c.told) {
        case Told::Nothing: break;
        case Told::Damaged: expected = kv::L("stored_list_damaged").arg(place, reason, keptAs); break;
        case Told::PartlyDamaged: expected = kv::L("stored_list_partly_damaged").arg(place, keptAs); break;
        case Told::LinkDamaged:
            expected = kv::L("stored_list_link_damaged").arg(place, shownTarget, reason, keptAs);
            break;
        case Told::LinkPartlyDamaged:
            expected = kv::L("stored_list_link_partly_damaged").arg(place, shownTarget, keptAs);
            break;
        }
        if (c.told == Told::Nothing) {
            EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(told.size(), 1);
            EXPECT_EQ(told[0].toStdString(), expected.toStdString());
            // A plain file is kept aside as the file itself, with its bytes unchanged. A link is
            // kept aside as a link that still resolves to the same target.
            if (target.isEmpty()) {
                EXPECT_EQ(kv::test::readFile(keptAs), *c.bytes) << "the damaged file itself is kept";
            } else {
                EXPECT_TRUE(QFileInfo(keptAs).isSymLink()) << "the link is kept, and still leads to the file";
                EXPECT_EQ(QFileInfo(keptAs).canonicalFilePath(), shownTarget);
            }
        }

        // The tool goes on with a list of its own and saves it.
        const QList<FileItem> three = entries(3);
        // The tool's own list is handed over and then saved, in the order the tool does it.
        stored.replaced(three);
        stored.save(three);
        // A fresh StoredFileList reads from the store rather than from the first one's memory, so
        // this checks what a restart would see.
        EXPECT_EQ(kv::encodeFileList(StoredFileList(preferences, key).read().items), kv::encodeFileList(three));
        // When the link led to a list or to nothing, the save goes through the link, and the
        // target's journal then holds a single record with the three items.
        if (c.savedIn == SavedIn::FileBehindTheLink) {
            EXPECT_TRUE(QFileInfo(place).isSymLink());
            const std::optional<kv::ListJournal::Contents> behind = kv::openFileJournal(target)->read();
            ASSERT_TRUE(behind);
            ASSERT_EQ(behind->records.size(), 1);
            EXPECT_EQ(behind->records[0].payload, kv::encodeFileList(three));
        } else {
            // The link was kept aside, so the place is now an ordinary file of the list's own.
            EXPECT_FALSE(QFileInfo(place).isSymLink());
            EXPECT_TRUE(QFileInfo(place).isFile());
            // Plain-file cases have no target, so they skip these checks.
            if (targetThere) {
                struct stat after {};
                ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &after), 0);
                EXPECT_EQ(after.st_ino, before.st_ino) << "the file behind the link stays where it was";
                EXPECT_EQ(kv::test::readFile(target), *c.bytes);
                EXPECT_EQ(kv::test::folderEntries(dir.filePath(QStringLiteral("notes"))), notesBefore);
                EXPECT_EQ(kv::test::folderEntries(dir.filePath(QStringLiteral("dotfiles"))), dotfilesBefore)
                    << "nothing made or moved beside it";
            }
        }
        // The middle link of a chain is neither followed away nor removed.
        if (c.chain) {
            EXPECT_TRUE(QFileInfo(step).isSymLink()) << "the link between stays";
        }
        // Checked after saving, so a save adds no second notice.
        EXPECT_EQ(told.size(), c.told == Told::Nothing ? 0 : 1) << "told once";
    }
}

} // namespace
