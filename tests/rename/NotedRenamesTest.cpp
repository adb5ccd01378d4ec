// SPDX-License-Identifier: MIT
// Renames a kill cannot lose: every move is noted in the stored list before it is made, and a start after a kill
// settles the noted move from what the disk shows, so every entry keeps its place and its sequence number.
#include "CaseInsensitiveFolder.h"
#include "RenameModelSupport.h"
#include "support/Patience.h"
#include "support/TestFiles.h"

#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "platform/ListJournal.h"
#include "platform/Preferences.h"
#include "platform/UuidText.h"
#include "rename/NotedRenames.h"
#include "workflows/StoredFileList.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <unistd.h>

using namespace kv;
using namespace kv::test;
using Model = BatchRenameViewModel;

namespace {

FileItem entryFor(const QString& path) {
    FileItem item;
    item.name = path.mid(path.lastIndexOf('/') + 1);
    item.path = path;
    item.sourceURLPath = path;
    item.size = 1;
    return item;
}

QStringList namesOf(const QList<FileItem>& items) {
    QStringList names;
    for (const FileItem& item : items)
        names << item.name;
    return names;
}

// The hidden name the previous version parked a file under during a change of letter case, the same for the same
// two names: the notes of lists it stored name it, or (older still) give no name and leave it to be derived.
QString hiddenParkingName(const QString& from, const QString& to) {
    const QByteArray digest =
        QCryptographicHash::hash(pathBytes(from) + '\0' + pathBytes(to), QCryptographicHash::Sha256).toHex().left(32);
    return QFileInfo(from).path() + QStringLiteral("/.kv-rename-") + QString::fromLatin1(digest);
}

QList<ProcessingStatus::Kind> kindsOf(const QList<FileItem>& items) {
    QList<ProcessingStatus::Kind> kinds;
    for (const FileItem& item : items)
        kinds << item.status.kind();
    return kinds;
}

} // namespace

// A move's note comes back with the list for an entry that is still pending, the later note in place of the
// earlier, its paths byte for byte, with the parking name of a change of letter case when it gives one (a note of
// one step is written as the earlier version wrote every note); once the entry is stored as done, its note is
// gone.
TEST(NotedMoves, AreReadBackForPendingEntriesUntilTheyAreDone) {
    MemoryPreferences preferences;
    const QString key = QStringLiteral("rename_files_list");
    StoredFileList list(preferences, key);
    FileItem moving = entryFor(QStringLiteral("/photos/a b.txt"));
    const FileItem other = entryFor(QStringLiteral("/photos/other.txt"));
    list.replaced({moving, other});
    list.save({moving, other});

    const QString raw = pathFromBytes(QByteArrayLiteral("/photos/caf\xe9 001.txt"));
    const StoredFileList::JobNotes notes = list.jobNotes(moving.id, std::nullopt);
    notes.beforeMove(moving.path, QStringLiteral("/photos/r 001.txt"));
    notes.beforeMove(moving.path, raw);
    const QString parked = pathFromBytes(QByteArrayLiteral("/photos/.kv-rename-\xe9 1"));
    list.jobNotes(other.id, std::nullopt).beforeMove(other.path, QStringLiteral("/photos/Other.txt"), parked);

    StoredFileList::Reading reading = StoredFileList(preferences, key).read();
    ASSERT_EQ(reading.found, StoredFileList::Found::List);
    ASSERT_TRUE(reading.moves.contains(moving.id));
    EXPECT_EQ(reading.moves.value(moving.id).from, moving.path);
    EXPECT_EQ(pathBytes(reading.moves.value(moving.id).to), QByteArrayLiteral("/photos/caf\xe9 001.txt"));
    EXPECT_TRUE(reading.moves.value(moving.id).parkedAt.isEmpty());
    ASSERT_TRUE(reading.moves.contains(other.id));
    EXPECT_EQ(reading.moves.value(other.id).from, other.path);
    EXPECT_EQ(reading.moves.value(other.id).to, QStringLiteral("/photos/Other.txt"));
    EXPECT_EQ(pathBytes(reading.moves.value(other.id).parkedAt), QByteArrayLiteral("/photos/.kv-rename-\xe9 1"));
    // A note as the earlier version wrote every note (the two paths after the old one's length) reads alike.
    MemoryPreferences earlier;
    earlier.setJournalBytes(key, journalformat::header()
                                     + journalformat::frame({{'L', encodeFileList({moving, other})},
                                                             {'M', uuidText(moving.id).toLatin1() + " 15 "
                                                                       + pathBytes(moving.path) + "/photos/r 001.txt"}}));
    const StoredFileList::Reading earlierNotes = StoredFileList(earlier, key).read();
    ASSERT_TRUE(earlierNotes.moves.contains(moving.id));
    EXPECT_EQ(earlierNotes.moves.value(moving.id).from, moving.path);
    EXPECT_EQ(earlierNotes.moves.value(moving.id).to, QStringLiteral("/photos/r 001.txt"));
    EXPECT_TRUE(earlierNotes.moves.value(moving.id).parkedAt.isEmpty());

    moving.status = ProcessingStatus::completed();
    list.changed(0, moving);
    list.save({moving, other});
    const StoredFileList::Reading done = StoredFileList(preferences, key).read();
    EXPECT_FALSE(done.moves.contains(moving.id));
    EXPECT_TRUE(done.moves.contains(other.id));
}

// What the disk shows after a stop decides the entry: done at the new name, still to do at the old one, and a
// clear failure at neither; a link-and-unlink move cut short between its steps is finished.
TEST(NotedMoves, SettleFromTheDisk) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString from = dir.filePath("c.txt");
    const QString to = dir.filePath("r_003.txt");
    struct Case {
        const char* name;
        std::function<void()> leave; // what the stop left on disk
        QString notedFrom;
        NotedRenames::Settled expected;
        QStringList folder;
    };
    const Case cases[] = {
        {"moved", [&] { writeFile(to, "C"); }, from, NotedRenames::Settled::Moved, {"r_003.txt"}},
        {"not moved", [&] { writeFile(from, "C"); }, from, NotedRenames::Settled::NotMoved, {"c.txt"}},
        {"neither name", [] {}, from, NotedRenames::Settled::Lost, {}},
        {"second name made, first not yet removed",
         [&] {
             writeFile(from, "C");
             ASSERT_EQ(::link(pathBytes(from).constData(), pathBytes(to).constData()), 0);
         },
         from, NotedRenames::Settled::Moved, {"r_003.txt"}},
        {"new name held by another file",
         [&] {
             writeFile(from, "C");
             writeFile(to, "someone else");
         },
         from, NotedRenames::Settled::NotMoved, {"c.txt", "r_003.txt"}},
        {"note about another name", [&] { writeFile(to, "C"); }, dir.filePath("b.txt"), NotedRenames::Settled::NotMoved,
         {"r_003.txt"}},
        {"parked between the two steps of a change of letter case",
         [&] { writeFile(hiddenParkingName(from, to), "C"); }, from, NotedRenames::Settled::Moved, {"r_003.txt"}},
        {"parked, and the new name taken since",
         [&] {
             writeFile(hiddenParkingName(from, to), "C");
             writeFile(to, "someone else");
         },
         from, NotedRenames::Settled::NotMoved, {"c.txt", "r_003.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : folderEntries(dir.path()))
            QFile::remove(dir.filePath(name));
        c.leave();
        FileItem entry = entryFor(from);
        const FileItem before = entry;
        EXPECT_EQ(NotedRenames::settle(entry, {c.notedFrom, to, {}}), c.expected);
        EXPECT_EQ(folderEntries(dir.path()), c.folder);
        switch (c.expected) {
        case NotedRenames::Settled::Moved:
            EXPECT_EQ(entry.name, "r_003.txt");
            EXPECT_EQ(entry.path, to);
            EXPECT_EQ(entry.sourceURLPath, to);
            EXPECT_EQ(entry.status, ProcessingStatus::completed());
            EXPECT_EQ(entry.id, before.id);
            EXPECT_EQ(readFile(to), "C");
            break;
        case NotedRenames::Settled::NotMoved:
            if (QFile::exists(from)) {
                EXPECT_EQ(readFile(from), "C");
            }
            EXPECT_EQ(entry.path, before.path);
            EXPECT_EQ(entry.name, before.name);
            EXPECT_EQ(entry.status, before.status);
            break;
        case NotedRenames::Settled::Lost:
            EXPECT_EQ(entry.path, from);
            EXPECT_EQ(entry.status,
                      ProcessingStatus::failed(L("error_rename_cut_short").arg("c.txt", "r_003.txt")));
            break;
        }
    }
}

// A change of letter case parks the file under a parking name between its two steps, and each note gives that
// name with where the file is going. Wherever a kill left the file (at its old name, parked under its visible
// parking name or the next one, or under the hidden derived or random name the previous version noted, with its
// new spelling held by a second link, with both names taken since), the start gives it its name: its new one, its
// old one, or a free variant of the new one (noted before it moves there), and the entry says which. A note of an
// older version, which gave no parking name, is settled too. Only when nothing can take the file does it stay
// parked, and then its entry says where.
TEST(NotedMoves, SettleAChangeOfLetterCaseCutShortAtAnyStep) {
    using Settled = NotedRenames::Settled;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString from = dir.filePath("a.txt");
    const QString to = dir.filePath("A.txt");
    const QString variant = dir.filePath("A_1.txt");
    // Lists stored by the previous version name hidden parking names (or, older still, leave them to be derived).
    const QString derived = hiddenParkingName(from, to);
    const QString random = dir.filePath(".kv-rename-6f1c0e0a-5b1e-4d5e-9a57-0c1f3f5b2a11");
    const QString visible = BatchRenameService::parkingNames(from).first();
    const QString visibleNext = BatchRenameService::parkingNames(from).at(1);
    const QString derivedName = QFileInfo(derived).fileName();
    const QString randomName = QFileInfo(random).fileName();
    auto linkTo = [](const QString& existing, const QString& name) {
        ASSERT_EQ(::link(pathBytes(existing).constData(), pathBytes(name).constData()), 0);
    };
    auto readOnlyDrive = [] {
        FileMoveCalls calls = FileMoveCalls::system();
        calls.renameNoReplace = [](const char*, const char*) {
            errno = EROFS;
            return -1;
        };
        return calls;
    };
    struct Case {
        const char* name;
        std::function<void()> leave; // what the stop left on disk; the file holds "C"
        StoredFileList::NotedMove note;
        Settled expected;
        QString endsAt;     // where the file is afterwards
        QStringList folder; // everything in the folder afterwards
        QString notedTo = {}; // the destination settling noted before it moved the file, if it did
        bool readOnly = false;
    };
    const Case cases[] = {
        {"noted, not parked yet; the new spelling a second link",
         [&] { writeFile(from, "C"); linkTo(from, to); }, {from, to, derived}, Settled::NotMoved, from,
         {"A.txt", "a.txt"}},
        {"parked", [&] { writeFile(derived, "C"); }, {from, to, derived}, Settled::Moved, to, {"A.txt"}},
        {"parked, the new spelling a second link",
         [&] { writeFile(derived, "C"); linkTo(derived, to); }, {from, to, derived}, Settled::NotMoved, from,
         {"A.txt", "a.txt"}},
        {"parked, a free variant chosen for the second link",
         [&] { writeFile(derived, "C"); linkTo(derived, to); }, {from, variant, derived}, Settled::Moved, variant,
         {"A.txt", "A_1.txt"}},
        {"parked under a random name, the derived one held by an earlier item",
         [&] { writeFile(derived, "earlier"); writeFile(random, "C"); linkTo(random, to); }, {from, variant, random},
         Settled::Moved, variant, {"A.txt", "A_1.txt", derivedName}},
        {"parked, and both names taken since",
         [&] { writeFile(derived, "C"); linkTo(derived, to); writeFile(from, "someone else"); }, {from, to, derived},
         Settled::Moved, variant, {"A.txt", "A_1.txt", "a.txt"}, variant},
        {"stepped aside by a link, the old name not yet removed",
         [&] { writeFile(from, "C"); linkTo(from, derived); }, {from, to, derived}, Settled::NotMoved, from,
         {"a.txt"}},
        {"taken its new spelling", [&] { writeFile(to, "C"); }, {from, to, derived}, Settled::Moved, to, {"A.txt"}},
        {"an earlier version's note of the free variant, parked under the name of the wanted one",
         [&] { writeFile(derived, "C"); linkTo(derived, to); }, {from, variant, {}}, Settled::Moved, variant,
         {"A.txt", "A_1.txt"}},
        {"an earlier version's note, an earlier item under the derived name",
         [&] { writeFile(from, "C"); writeFile(derived, "earlier"); }, {from, to, {}}, Settled::NotMoved, from,
         {"a.txt", derivedName}},
        {"parked, and nothing can take it", [&] { writeFile(random, "C"); }, {from, to, random}, Settled::Lost,
         random, {randomName}, to, true},
        {"parked under its visible name", [&] { writeFile(visible, "C"); }, {from, to, visible}, Settled::Moved, to,
         {"A.txt"}},
        {"parked under its visible name, the new spelling a second link",
         [&] { writeFile(visible, "C"); linkTo(visible, to); }, {from, to, visible}, Settled::NotMoved, from,
         {"A.txt", "a.txt"}},
        {"parked under the next visible name, the first held by an earlier item",
         [&] { writeFile(visible, "earlier"); writeFile(visibleNext, "C"); linkTo(visibleNext, to); },
         {from, variant, visibleNext}, Settled::Moved, variant,
         {"A.txt", "A_1.txt", QFileInfo(visible).fileName()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : folderEntries(dir.path()))
            QFile::remove(dir.filePath(name));
        c.leave();
        MemoryPreferences preferences;
        StoredFileList list(preferences, QStringLiteral("rename_files_list"));
        FileItem entry = entryFor(from);
        const QUuid id = entry.id;
        list.replaced({entry});
        list.save({entry});

        EXPECT_EQ(NotedRenames::settle(entry, c.note, list.jobNotes(id, std::nullopt),
                                       c.readOnly ? readOnlyDrive() : FileMoveCalls::system()),
                  c.expected);
        QStringList folder = c.folder;
        folder.sort();
        EXPECT_EQ(folderEntries(dir.path()), folder);
        EXPECT_EQ(readFile(c.endsAt), "C");
        EXPECT_EQ(entry.id, id);
        switch (c.expected) {
        case Settled::Moved:
            EXPECT_EQ(entry.path, c.endsAt);
            EXPECT_EQ(entry.name, QFileInfo(c.endsAt).fileName());
            EXPECT_EQ(entry.status, ProcessingStatus::completed());
            break;
        case Settled::NotMoved:
            EXPECT_EQ(entry.path, from);
            EXPECT_EQ(entry.status, ProcessingStatus::pending());
            break;
        case Settled::Lost:
            EXPECT_EQ(entry.path, from);
            EXPECT_EQ(entry.status.kind(), ProcessingStatus::Kind::Failed);
            EXPECT_TRUE(entry.status.errorMessage().contains(QStringLiteral("\"%1\"").arg(randomName)))
                << entry.status.errorMessage().toStdString();
            EXPECT_TRUE(entry.status.errorMessage().contains(QString::fromLocal8Bit(std::strerror(EROFS))))
                << entry.status.errorMessage().toStdString();
            break;
        }
        // Settling notes each name it tries beyond the two of the note, before the file goes there.
        const StoredFileList::Reading reading = StoredFileList(preferences, QStringLiteral("rename_files_list")).read();
        if (c.notedTo.isEmpty()) {
            EXPECT_FALSE(reading.moves.contains(id));
        } else {
            ASSERT_TRUE(reading.moves.contains(id));
            EXPECT_EQ(reading.moves.value(id).to, c.notedTo);
            EXPECT_EQ(reading.moves.value(id).parkedAt, c.note.parkedAt);
        }
    }
}

// On a drive that ignores letter case both spellings of a change of case find the one file, whatever the kill
// left: the spelling the folder lists decides, and the file is never removed as if it were a second link.
TEST(NotedMoves, SettleAChangeOfLetterCaseWhereCaseIsIgnored) {
    using Numbering = test::CaseInsensitiveFolder::Numbering;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString from = dir.filePath("IMG_0001.JPG");
    const QString to = dir.filePath("img_0001.jpg");
    const QString derived = hiddenParkingName(from, to);
    const QString random = dir.filePath(".kv-rename-0b7e5d7c-31a4-4f0e-8d3e-2f9a6c1b4e57");
    const QString visible = BatchRenameService::parkingNames(from).first();
    struct Case {
        const char* name;
        QString leftAt; // where the stop left the file
        StoredFileList::NotedMove note;
        NotedRenames::Settled expected;
        QString listedAs;
    };
    const Case cases[] = {
        {"not moved", from, {from, to, derived}, NotedRenames::Settled::NotMoved, "IMG_0001.JPG"},
        {"moved", to, {from, to, derived}, NotedRenames::Settled::Moved, "img_0001.jpg"},
        {"parked", derived, {from, to, derived}, NotedRenames::Settled::Moved, "img_0001.jpg"},
        {"parked under a random name", random, {from, to, random}, NotedRenames::Settled::Moved, "img_0001.jpg"},
        {"parked under its visible name", visible, {from, to, visible}, NotedRenames::Settled::Moved, "img_0001.jpg"},
        {"not moved, an earlier version's note", from, {from, to, {}}, NotedRenames::Settled::NotMoved,
         "IMG_0001.JPG"},
        {"moved, an earlier version's note", to, {from, to, {}}, NotedRenames::Settled::Moved, "img_0001.jpg"},
        {"parked, an earlier version's note", derived, {from, to, {}}, NotedRenames::Settled::Moved,
         "img_0001.jpg"},
    };
    for (const Numbering numbering : {Numbering::SameItem, Numbering::ApartBySpelling}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", numbering " << int(numbering));
            for (const QString& name : folderEntries(dir.path()))
                QFile::remove(dir.filePath(name));
            writeFile(c.leftAt, "pixels");
            FileItem entry = entryFor(from);
            EXPECT_EQ(NotedRenames::settle(entry, c.note, {}, test::CaseInsensitiveFolder::calls(numbering)),
                      c.expected);
            EXPECT_EQ(folderEntries(dir.path()), QStringList{c.listedAs});
            EXPECT_EQ(readFile(dir.filePath(c.listedAs)), "pixels");
            EXPECT_EQ(entry.path, dir.filePath(c.listedAs));
        }
    }
}

namespace {

// Real renaming that a test "kills" at a chosen moment of one move: the worker waits there until the test has
// taken what the stored list holds at that moment (what a new start would read), and from then on nothing it
// does reaches the disk.
class KilledRenameService : public BatchRenameService {
public:
    enum class At {
        Noted,  // the move noted, not made
        Moved,  // the move made, not yet recorded in the entry
        Linked, // on a drive without a no-replace rename: the new name linked, the old one not yet removed
    };

    KilledRenameService(int move, At at)
        : BatchRenameService([] { return kFixedNow; }, movesFor(this, at)), m_move(move), m_at(at) {}

    QString renameFile(const QString& source, const QString& target, const BeforeMove& beforeMove) const override {
        int call = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_killed)
                throw RenameError(RenameError::Case::UnknownError, QStringLiteral("killed"));
            call = m_calls++;
        }
        const bool mine = call == m_move;
        try {
            const QString where = BatchRenameService::renameFile(source, target, [&](const MoveStep& step) {
                if (beforeMove)
                    beforeMove(step);
                if (mine && m_at == At::Noted)
                    stop();
            });
            if (mine && m_at == At::Moved)
                stop();
            return where;
        } catch (const Killed&) {
            throw RenameError(RenameError::Case::UnknownError, QStringLiteral("killed"));
        }
    }

    QFuture<void> stopped() const { return m_gate.reached(); }
    void release() { m_gate.release(); }

private:
    // The calls a move is made of; on the drive without a no-replace rename, the unlink stops at the kill.
    static FileMoveCalls movesFor(KilledRenameService* self, At at) {
        FileMoveCalls calls = FileMoveCalls::system();
        if (at != At::Linked)
            return calls;
        calls.renameNoReplace = [](const char*, const char*) {
            errno = EINVAL; // not offered: a hard link and the removal of the old name instead
            return -1;
        };
        calls.unlink = [self](const char* path) {
            int unlinks = 0;
            {
                std::lock_guard lock(self->m_mutex);
                if (self->m_killed) {
                    errno = EIO;
                    return -1;
                }
                unlinks = self->m_unlinks++;
            }
            if (unlinks == self->m_move)
                self->stop();
            return ::unlink(path);
        };
        return calls;
    }

    // The kill: nothing after it reaches the disk. Not one of the errors the rename handles, so no clean-up runs.
    struct Killed {};
    [[noreturn]] void stop() const {
        m_gate.wait();
        std::lock_guard lock(m_mutex);
        m_killed = true;
        throw Killed{};
    }

    int m_move;
    At m_at;
    mutable std::mutex m_mutex;
    mutable int m_calls = 0;
    mutable int m_unlinks = 0;
    mutable bool m_killed = false;
    WorkerGate m_gate;
};

} // namespace

// Rename All of five files killed around the third move, then started again over what the stored list held at
// that moment: every entry is still listed at its place, the third under the name its file has, and finishing
// the run gives each file the number of its place, none twice.
TEST(NotedMoves, AKillDuringRenameAllLosesNoEntryAndGivesNoNumberTwice) {
    using Kind = ProcessingStatus::Kind;
    using At = KilledRenameService::At;
    struct Case {
        const char* name;
        At at;
        bool newNameRemoved; // the file was moved away from its new name before the start
        QStringList restored;
        QList<Kind> kinds;
        QStringList finished; // the folder once the run is done
    };
    const QStringList allNumbered{"r_001.txt", "r_002.txt", "r_003.txt", "r_004.txt", "r_005.txt"};
    const Case cases[] = {
        {"killed after the note, before the move", At::Noted, false,
         {"r_001.txt", "r_002.txt", "c.txt", "d.txt", "e.txt"},
         {Kind::Completed, Kind::Completed, Kind::Pending, Kind::Pending, Kind::Pending}, allNumbered},
        {"killed after the move", At::Moved, false,
         {"r_001.txt", "r_002.txt", "r_003.txt", "d.txt", "e.txt"},
         {Kind::Completed, Kind::Completed, Kind::Completed, Kind::Pending, Kind::Pending}, allNumbered},
        {"killed between link and unlink", At::Linked, false,
         {"r_001.txt", "r_002.txt", "r_003.txt", "d.txt", "e.txt"},
         {Kind::Completed, Kind::Completed, Kind::Completed, Kind::Pending, Kind::Pending}, allNumbered},
        {"killed after the move, file gone since", At::Moved, true,
         {"r_001.txt", "r_002.txt", "c.txt", "d.txt", "e.txt"},
         {Kind::Completed, Kind::Completed, Kind::Failed, Kind::Pending, Kind::Pending},
         {"r_001.txt", "r_002.txt", "r_004.txt", "r_005.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QList<QUrl> urls;
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            writeFile(dir.filePath(QString(name) + ".txt"), QByteArray(name).toUpper());
            urls << QUrl::fromLocalFile(dir.filePath(QString(name) + ".txt"));
        }

        MemoryPreferences preferences;
        auto killed = std::make_shared<KilledRenameService>(2, c.at);
        auto running = std::make_unique<Model>(preferences, killed);
        running->addFiles(urls);
        running->setPrefix("r_");
        QFuture<void> run = running->renameAll();
        ASSERT_TRUE(await(killed->stopped()));
        const std::optional<QByteArray> stored = preferences.journalBytes(Model::filesListKey);
        ASSERT_TRUE(stored);
        killed->release();
        ASSERT_TRUE(await(run));
        jobPool().waitForDone();
        running.reset();
        if (c.newNameRemoved) {
            ASSERT_TRUE(QFile::remove(dir.filePath("r_003.txt")));
        }

        MemoryPreferences afterKill;
        afterKill.setString(Model::renamePrefixKey, "r_");
        afterKill.setJournalBytes(Model::filesListKey, *stored);
        Model restarted(afterKill, std::make_shared<BatchRenameService>());
        EXPECT_EQ(namesOf(restarted.files()), c.restored);
        EXPECT_EQ(kindsOf(restarted.files()), c.kinds);
        if (c.kinds[2] == Kind::Failed) {
            EXPECT_EQ(restarted.files()[2].status.errorMessage(),
                      L("error_rename_cut_short").arg("c.txt", "r_003.txt"));
        }
        // What the stored list says now is what the start found.
        EXPECT_EQ(namesOf(StoredFileList(afterKill, Model::filesListKey).read().items), c.restored);
        // Shown on screen, the entry whose file is at neither name stays listed, saying why.
        restarted.removeNonExistentFiles();
        EXPECT_EQ(namesOf(restarted.files()), c.restored);

        ASSERT_TRUE(await(restarted.renameAll()));
        jobPool().waitForDone();
        EXPECT_EQ(folderEntries(dir.path()), c.finished);
        for (const QString& name : c.finished) {
            const int number = name.mid(2, 3).toInt();
            EXPECT_EQ(readFile(dir.filePath(name)), QByteArray(1, char('A' + number - 1))) << name.toStdString();
        }
    }
}

namespace {

// Runs Rename All in a process of its own (RenameRunChild) with `arguments`, and kills it outright (SIGKILL) once
// it said `waitFor` on its standard error.
void killRenameRunAfter(const QStringList& arguments, const QByteArray& waitFor) {
    QProcess child;
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setReadChannel(QProcess::StandardError);
    child.start(QStringLiteral(KV_RENAME_RUN_CHILD), arguments);
    ASSERT_TRUE(child.waitForStarted(kv::test::patienceMs));
    QByteArray said;
    while (!said.contains(waitFor)) {
        ASSERT_TRUE(child.waitForReadyRead(kv::test::patienceMs)) << said.toStdString();
        said += child.readAll();
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(kv::test::patienceMs));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_FALSE(said.contains("done"));
}

// A folder of files, each holding its own name, and a settings file whose rename list holds them in this order
// with `prefix` set: what the process of its own renames.
struct ListedFolder {
    QTemporaryDir dir;
    QString folder = dir.filePath("files");
    QString settings = dir.filePath("settings/Kestrovane.conf");

    ListedFolder(const QStringList& names, const QString& prefix) {
        QDir().mkpath(folder);
        QList<QUrl> urls;
        for (const QString& name : names) {
            writeFile(at(name), name.toUtf8());
            urls << QUrl::fromLocalFile(at(name));
        }
        SettingsPreferences preferences(settings);
        Model listing(preferences, std::make_shared<BatchRenameService>());
        listing.setPrefix(prefix);
        listing.addFiles(urls);
        preferences.sync();
    }
    QString at(const QString& name) const { return folder + '/' + name; }
};

} // namespace

// The same with the tool's own process killed outright (SIGKILL) during Rename All of sixty files: at the
// moment a move was noted, right after a move, and wherever the run happens to be once forty moves are reported.
// A start over the same settings and list finds every entry, each at its place under the name its file has,
// and finishing the run gives file N the number N.
TEST(NotedMoves, ARealKillLosesNoEntryAndGivesNoNumberTwice) {
    struct Case {
        const char* stopAt;
        const char* when;
        QByteArray waitFor; // the line after which the process is killed
        int renamedAtLeast;
    };
    const Case cases[] = {
        {"17", "noted", "stopped\n", 16},
        {"17", "moved", "stopped\n", 17},
        {"0", "", "moved 40\n", 40},
    };
    constexpr int kFiles = 60;
    QStringList names;
    for (int i = 1; i <= kFiles; ++i)
        names << QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0'));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.when) + " " + c.stopAt);
        const ListedFolder listed(names, "r_");
        const QString& folder = listed.folder;
        const QString& settings = listed.settings;

        killRenameRunAfter({settings, c.stopAt, c.when}, c.waitFor);
        if (testing::Test::HasFatalFailure())
            return;

        SettingsPreferences preferences(settings);
        Model restarted(preferences, std::make_shared<BatchRenameService>());
        ASSERT_EQ(restarted.files().size(), kFiles);
        int renamed = 0;
        for (int i = 0; i < kFiles; ++i) {
            const FileItem& entry = restarted.files()[i];
            const QString original = QStringLiteral("f%1.txt").arg(i + 1, 3, 10, QLatin1Char('0'));
            const QString numbered = QStringLiteral("r_%1.txt").arg(i + 1, 3, 10, QLatin1Char('0'));
            const bool done = entry.status.kind() == ProcessingStatus::Kind::Completed;
            renamed += done ? 1 : 0;
            EXPECT_EQ(entry.name, done ? numbered : original) << i;
            EXPECT_EQ(readFile(entry.path), original.toUtf8()) << i;
        }
        EXPECT_GE(renamed, c.renamedAtLeast);

        ASSERT_TRUE(await(restarted.renameAll()));
        jobPool().waitForDone();
        const QStringList entries = folderEntries(folder);
        ASSERT_EQ(entries.size(), kFiles);
        for (int i = 1; i <= kFiles; ++i) {
            const QString numbered = QStringLiteral("r_%1.txt").arg(i, 3, 10, QLatin1Char('0'));
            EXPECT_EQ(readFile(folder + '/' + numbered), QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0')).toUtf8());
        }
    }
}

// A change of letter case killed outright (SIGKILL) at each of its steps: before the file was parked, once parked
// (under its parking name, or the next one when an earlier item holds that), when its new spelling was refused
// because a second link holds it, once the free variant was noted, and once the file took it. The start finds the
// file at its old name or the free variant, and the entry says which; no parking name is left but the earlier
// item. Finishing the run gives every file its name.
TEST(NotedMoves, ARealKillAtAnyStepOfAChangeOfLetterCaseLeavesNoFileHidden) {
    struct Case {
        const char* when;
        const char* count;
        bool derivedNameTaken;
        bool moved; // the second file is at its free variant after the start, else at its old name
    };
    const Case cases[] = {
        {"noted", "1", false, false}, {"step", "1", false, false}, {"step", "2", false, false},
        {"noted", "2", false, true},  {"step", "3", false, true},  {"noted", "1", true, false},
        {"step", "1", true, false},   {"noted", "2", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.when << " " << c.count << (c.derivedNameTaken ? ", derived name taken" : ""));
        const ListedFolder listed({"IMG_001.txt", "IMG_002.txt", "IMG_003.txt"}, "img");
        const QString& folder = listed.folder;
        const QString& settings = listed.settings;
        // The second file's new spelling is a second link to it, on a drive that keeps letter case.
        ASSERT_EQ(::link(pathBytes(listed.at("IMG_002.txt")).constData(), pathBytes(listed.at("img_002.txt")).constData()),
                  0);
        const QString derived = BatchRenameService::parkingNames(listed.at("IMG_002.txt")).first();
        if (c.derivedNameTaken)
            writeFile(derived, "earlier");

        killRenameRunAfter({settings, "2", c.when, c.count}, "stopped\n");
        if (testing::Test::HasFatalFailure())
            return;

        QStringList visible{"IMG_003.txt", "img_001.txt", "img_002.txt", c.moved ? "img_002_1.txt" : "IMG_002.txt"};
        if (c.derivedNameTaken)
            visible << QFileInfo(derived).fileName();
        visible.sort();
        {
            SettingsPreferences preferences(settings);
            Model restarted(preferences, std::make_shared<BatchRenameService>());
            EXPECT_EQ(folderEntries(folder), visible);
            EXPECT_EQ(namesOf(restarted.files()),
                      (QStringList{"img_001.txt", c.moved ? "img_002_1.txt" : "IMG_002.txt", "IMG_003.txt"}));
            EXPECT_EQ(restarted.files()[1].status.kind(),
                      c.moved ? ProcessingStatus::Kind::Completed : ProcessingStatus::Kind::Pending);
            EXPECT_EQ(readFile(restarted.files()[1].path), "IMG_002.txt");

            ASSERT_TRUE(await(restarted.renameAll()));
            jobPool().waitForDone();
        }
        QStringList finished{"img_001.txt", "img_002.txt", "img_002_1.txt", "img_003.txt"};
        if (c.derivedNameTaken)
            finished << QFileInfo(derived).fileName();
        finished.sort();
        EXPECT_EQ(folderEntries(folder), finished);
        EXPECT_EQ(readFile(folder + "/img_002_1.txt"), "IMG_002.txt");
        EXPECT_EQ(readFile(folder + "/img_003.txt"), "IMG_003.txt");
        if (c.derivedNameTaken) {
            EXPECT_EQ(readFile(derived), "earlier");
        }
    }
}
