// SPDX-License-Identifier: MIT
#include "CaseInsensitiveFolder.h"
#include "QtPrinters.h"
#include "platform/ChildProcess.h"
#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "rename/BatchRenameService.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::folderEntries;
using kv::test::readFile;
using kv::test::writeFile;

namespace {

class RenameOnDisk : public ::testing::Test {
protected:
    QString at(const QString& name) const { return m_dir.path() + '/' + name; }
    QString make(const QString& name, const QByteArray& content = {}) {
        writeFile(at(name), content.isEmpty() ? name.toUtf8() : content);
        return at(name);
    }
    QStringList entries() const { return folderEntries(m_dir.path()); }

    test::RawNamesTemporaryDir m_dir;
    BatchRenameService m_service;
};

RenameError::Case caseOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const RenameError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no RenameError thrown";
    return RenameError::Case::DuplicateName;
}

} // namespace

TEST_F(RenameOnDisk, MovesToAFreeName) {
    make("a.jpg");
    EXPECT_EQ(m_service.renameFile(at("a.jpg"), at("b.jpg")), at("b.jpg"));
    EXPECT_EQ(entries(), (QStringList{"b.jpg"}));
    EXPECT_EQ(readFile(at("b.jpg")), "a.jpg");
}

TEST_F(RenameOnDisk, TakenNamesGetTheFirstFreeNumber) {
    struct Case {
        QStringList existing;
        QString source;
        QString target;
        QString expected;
    };
    const Case cases[] = {
        {{"b.jpg"}, "a.jpg", "b.jpg", "b_1.jpg"},
        {{"b.jpg", "b_1.jpg"}, "a.jpg", "b.jpg", "b_2.jpg"},
        {{"b.jpg", "b_2.jpg"}, "a.jpg", "b.jpg", "b_1.jpg"},
        {{"notes"}, "a", "notes", "notes_1"},
        {{"archive.tar.gz"}, "x.gz", "archive.tar.gz", "archive.tar_1.gz"},
        {{"B.jpg"}, "a.jpg", "b.jpg", "b.jpg"}, // another letter case is another name here
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        for (const QString& name : c.existing)
            writeFile(dir.path() + '/' + name, "kept " + name.toUtf8());
        writeFile(dir.path() + '/' + c.source, "moved");
        EXPECT_EQ(m_service.renameFile(dir.path() + '/' + c.source, dir.path() + '/' + c.target),
                  dir.path() + '/' + c.expected)
            << c.target.toStdString();
        EXPECT_EQ(readFile(dir.path() + '/' + c.expected), "moved");
        for (const QString& name : c.existing)
            EXPECT_EQ(readFile(dir.path() + '/' + name), "kept " + name.toUtf8()) << "overwritten: " << name.toStdString();
        EXPECT_FALSE(QFile::exists(dir.path() + '/' + c.source));
    }
}

TEST_F(RenameOnDisk, OwnPathDoesNothing) {
    make("same.jpg");
    EXPECT_EQ(m_service.renameFile(at("same.jpg"), at("same.jpg")), at("same.jpg"));
    EXPECT_EQ(entries(), (QStringList{"same.jpg"}));
}

TEST_F(RenameOnDisk, AFileThatAlreadyHoldsAVariantStays) {
    make("b.jpg");
    make("b_1.jpg");
    EXPECT_EQ(m_service.renameFile(at("b_1.jpg"), at("b.jpg")), at("b_1.jpg"));
    EXPECT_EQ(entries(), (QStringList{"b.jpg", "b_1.jpg"}));
}

TEST_F(RenameOnDisk, DanglingLinkIsATakenName) {
    make("a.jpg");
    ASSERT_EQ(::symlink("nowhere.jpg", QFile::encodeName(at("b.jpg")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere_either.jpg", QFile::encodeName(at("b_1.jpg")).constData()), 0);
    EXPECT_EQ(BatchRenameService::uniqueURL(at("b.jpg")), at("b_2.jpg"));
    EXPECT_EQ(m_service.renameFile(at("a.jpg"), at("b.jpg")), at("b_2.jpg"));
    EXPECT_TRUE(QFileInfo(at("b.jpg")).isSymLink());
    EXPECT_EQ(QFileInfo(at("b.jpg")).symLinkTarget(), at("nowhere.jpg"));
}

TEST_F(RenameOnDisk, SecondLinkToTheSameFileIsTaken) {
    // Two names of one file that differ only in letter case: the case-insensitive route steps aside through a
    // temporary name, finds the new spelling really taken, and takes the next free one. Nothing is lost and
    // no temporary name is left behind.
    make("Photo.jpg", "pixels");
    ASSERT_EQ(::link(QFile::encodeName(at("Photo.jpg")).constData(), QFile::encodeName(at("photo.jpg")).constData()), 0);
    EXPECT_EQ(m_service.renameFile(at("Photo.jpg"), at("photo.jpg")), at("photo_1.jpg"));
    EXPECT_EQ(entries(), (QStringList{"photo.jpg", "photo_1.jpg"}));
    EXPECT_EQ(readFile(at("photo_1.jpg")), "pixels");

    // Under an unrelated name a second link is just a taken name.
    make("x.jpg", "x");
    ASSERT_EQ(::link(QFile::encodeName(at("x.jpg")).constData(), QFile::encodeName(at("y.jpg")).constData()), 0);
    EXPECT_EQ(m_service.renameFile(at("x.jpg"), at("y.jpg")), at("y_1.jpg"));
}

namespace {

// Where the file was when a step was told: its old name, the parking name the step gives, or elsewhere.
struct ToldStep {
    QString destination;
    QString parkedAt;
    QString fileAt;
    bool operator==(const ToldStep&) const = default;
};

void PrintTo(const ToldStep& step, std::ostream* out) {
    *out << "{to " << step.destination.toStdString() << ", parked at " << step.parkedAt.toStdString()
         << ", file at " << step.fileAt.toStdString() << "}";
}

} // namespace

// A change of letter case that parks the file tells every step before it is made, with the parking name: the
// first one, or the next when an earlier item holds that; the free variant taken when a second link holds the new
// spelling is told with it too. When told, the file is always at its old name or at the parking name given, so a
// note of any step says where it is. No parking name is left but an item that was there before.
TEST_F(RenameOnDisk, EveryStepOfAChangeOfLetterCaseIsToldWithWhereTheFileIs) {
    using Numbering = test::CaseInsensitiveFolder::Numbering;
    struct Case {
        const char* name;
        bool caseIgnored;       // else a drive that keeps case, with a second link spelled the new way
        bool derivedNameTaken;  // an item left under the derived parking name before
        const char* result;
        QStringList toldTo;     // the destinations told, in order
        bool next;              // parked under the next parking name
    };
    const Case cases[] = {
        {"case ignored", true, false, "img.jpg", {"img.jpg"}, false},
        {"case ignored, derived name taken", true, true, "img.jpg", {"img.jpg"}, true},
        {"second link", false, false, "img_1.jpg", {"img.jpg", "img_1.jpg"}, false},
        {"second link, derived name taken", false, true, "img_1.jpg", {"img.jpg", "img_1.jpg"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : entries())
            QFile::remove(at(name));
        const QStringList parkingNames = BatchRenameService::parkingNames(at("IMG.jpg"));
        const QString derived = parkingNames.first();
        if (c.derivedNameTaken)
            writeFile(derived, "left before");
        make("IMG.jpg", "pixels");
        if (!c.caseIgnored) {
            ASSERT_EQ(::link(QFile::encodeName(at("IMG.jpg")).constData(), QFile::encodeName(at("img.jpg")).constData()), 0);
        }
        const BatchRenameService drive([] { return QDateTime::currentDateTime(); },
                                       c.caseIgnored ? test::CaseInsensitiveFolder::calls(Numbering::SameItem)
                                                     : FileMoveCalls::system());
        QList<ToldStep> told;
        const QString result = drive.renameFile(at("IMG.jpg"), at("img.jpg"), [&](const BatchRenameService::MoveStep& step) {
            QString fileAt = QStringLiteral("elsewhere");
            if (QFile::exists(step.parkedAt) && readFile(step.parkedAt) == "pixels")
                fileAt = QStringLiteral("parked");
            else if (entries().contains("IMG.jpg"))
                fileAt = QStringLiteral("old name");
            told.append({step.destination, step.parkedAt, fileAt});
        });
        EXPECT_EQ(result, at(c.result));
        EXPECT_EQ(readFile(at(c.result)), "pixels");

        ASSERT_EQ(told.size(), c.toldTo.size());
        const QString parking = told.first().parkedAt;
        EXPECT_EQ(parking, parkingNames.at(c.next ? 1 : 0));
        QList<ToldStep> expected;
        for (qsizetype i = 0; i < c.toldTo.size(); ++i)
            expected.append({at(c.toldTo[i]), parking, i == 0 ? QStringLiteral("old name") : QStringLiteral("parked")});
        EXPECT_EQ(told, expected);

        QStringList left{c.result};
        if (!c.caseIgnored)
            left << "img.jpg";
        if (c.derivedNameTaken)
            left << QFileInfo(derived).fileName();
        left.sort();
        EXPECT_EQ(entries(), left);
        if (c.derivedNameTaken) {
            EXPECT_EQ(readFile(derived), "left before");
        }
    }
}

// When the parked file cannot take its new spelling for another reason than a taken name, it goes back to its
// old name and the error names the person's file, never the parking name; when the old name was taken
// meanwhile it takes a free variant of it, which is where it then lives; and when it can go nowhere the error
// says under which parking name it waits.
TEST_F(RenameOnDisk, AParkedFileThatCannotTakeItsNewSpellingIsNeverLeftHiddenUnsaid) {
    using Numbering = test::CaseInsensitiveFolder::Numbering;
    enum class Then { Refused, OldNameTakenMeanwhile, NothingTakesIt };
    struct Case {
        const char* name;
        Then then;
        QString result;       // where the file ends, when renameFile answers
        QStringList folder;
    };
    const Case cases[] = {
        {"new spelling refused", Then::Refused, QString(), {"IMG.jpg"}},
        {"old name taken meanwhile", Then::OldNameTakenMeanwhile, "IMG_1.jpg", {"IMG_1.jpg", "img.JPG"}},
        {"nothing takes it", Then::NothingTakesIt, QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : entries())
            QFile::remove(at(name));
        make("IMG.jpg", "pixels");
        const QString parking = BatchRenameService::parkingNames(at("IMG.jpg")).first();
        FileMoveCalls calls = test::CaseInsensitiveFolder::calls(Numbering::SameItem);
        calls.renameNoReplace = [plain = calls.renameNoReplace, parking, &c, this](const char* from, const char* to) {
            if (QFile::decodeName(from) != parking)
                return plain(from, to);
            const bool toNewSpelling = QFile::decodeName(to) == at("img.jpg");
            if (c.then == Then::OldNameTakenMeanwhile && toNewSpelling)
                writeFile(at("img.JPG"), "someone else's"); // the old name, where case is ignored
            if (c.then == Then::NothingTakesIt || toNewSpelling) {
                errno = EIO;
                return -1;
            }
            return plain(from, to);
        };
        const BatchRenameService drive([] { return QDateTime::currentDateTime(); }, calls);
        QString result;
        QString message;
        try {
            result = drive.renameFile(at("IMG.jpg"), at("img.jpg"));
        } catch (const RenameError& error) {
            message = error.message();
        }
        QStringList folder = c.folder;
        if (c.then == Then::NothingTakesIt)
            folder << QFileInfo(parking).fileName();
        folder.sort();
        EXPECT_EQ(entries(), folder);
        EXPECT_EQ(result, c.result.isEmpty() ? QString() : at(c.result));
        switch (c.then) {
        case Then::Refused:
            EXPECT_EQ(readFile(at("IMG.jpg")), "pixels");
            EXPECT_TRUE(message.contains("IMG.jpg") && message.contains(QString::fromLocal8Bit(std::strerror(EIO))))
                << message.toStdString();
            EXPECT_FALSE(message.contains("kestrovane-renaming")) << message.toStdString();
            break;
        case Then::OldNameTakenMeanwhile:
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
            EXPECT_EQ(readFile(at("IMG_1.jpg")), "pixels");
            EXPECT_EQ(readFile(at("img.JPG")), "someone else's");
            break;
        case Then::NothingTakesIt:
            EXPECT_EQ(readFile(parking), "pixels");
            EXPECT_EQ(message, RenameError(RenameError::Case::UnknownError,
                                           L("reason_rename_left_parked")
                                               .arg("IMG.jpg", QString::fromLocal8Bit(std::strerror(EIO)),
                                                    QFileInfo(parking).fileName()))
                                   .message());
            break;
        }
    }
}

// On a drive that ignores letter case, a new spelling of a file's own name is the file itself, however the drive
// numbers it: the file steps aside under its parking name and takes the new spelling, noted before it moves
// and with nothing left behind. Another file that holds the name keeps it.
TEST_F(RenameOnDisk, NewLetterCaseWhereCaseIsIgnored) {
    using Numbering = test::CaseInsensitiveFolder::Numbering;
    for (const Numbering numbering : {Numbering::SameItem, Numbering::ApartBySpelling}) {
        SCOPED_TRACE(int(numbering));
        for (const QString& name : entries())
            QFile::remove(at(name));
        const BatchRenameService drive([] { return QDateTime::currentDateTime(); },
                                       test::CaseInsensitiveFolder::calls(numbering));
        make("IMG_0001.JPG", "pixels");
        QStringList noted;
        EXPECT_EQ(drive.renameFile(at("IMG_0001.JPG"), at("img_0001.jpg"),
                                   [&](const BatchRenameService::MoveStep& step) {
                                       noted << step.destination << step.parkedAt;
                                   }),
                  at("img_0001.jpg"));
        EXPECT_EQ(entries(), (QStringList{"img_0001.jpg"}));
        EXPECT_EQ(readFile(at("img_0001.jpg")), "pixels");
        EXPECT_EQ(noted, (QStringList{at("img_0001.jpg"), at("kestrovane-renaming-IMG_0001.JPG")}));

        make("B.jpg", "b");
        EXPECT_EQ(drive.renameFile(at("b.JPG"), at("img_0001.JPG")), at("img_0001_1.JPG"));
        EXPECT_EQ(entries(), (QStringList{"img_0001.jpg", "img_0001_1.JPG"}));
    }
}

// A parking name is visible (a file parked by a run killed there is never hidden), says what the file is doing
// there, keeps the file's whole name where that fits, and depends on the file's path alone, so that a later run
// given that path finds it. A name too long to fit keeps its start, whole characters only, and a digest of the
// whole name; its bytes are kept as they are.
TEST_F(RenameOnDisk, ParkingNamesAreVisibleAndSayWhatTheFileIsDoing) {
    struct Case {
        const char* what;
        QByteArray name;
    };
    const Case cases[] = {
        {"plain", "IMG_0001.JPG"},
        {"hidden", ".hidden.png"},
        {"not UTF-8", "caf\xe9.jpg"},
        {"the first fits exactly", QByteArray(235, 'x')},
        {"too long", QByteArray(250, 'x') + ".jpg"},
        {"too long, two-byte letters", QByteArray("\xc3\xa9").repeated(126) + ".jpg"},
    };
    QSet<QString> all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = pathFromBytes(pathBytes(m_dir.path()) + '/' + c.name);
        const QStringList names = BatchRenameService::parkingNames(source);
        ASSERT_EQ(names.size(), 9);
        EXPECT_EQ(BatchRenameService::parkingNames(source), names) << "the same for the same path";
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QByteArray bytes = pathBytes(names[i]);
            ASSERT_TRUE(bytes.startsWith(pathBytes(m_dir.path()) + '/')) << bytes.toStdString();
            const QByteArray name = bytes.mid(pathBytes(m_dir.path()).size() + 1);
            EXPECT_LE(name.size(), 255);
            EXPECT_FALSE(name.contains('/'));
            const QByteArray start = i == 0 ? QByteArray("kestrovane-renaming-")
                                            : "kestrovane-renaming(" + QByteArray::number(i + 1) + ")-";
            EXPECT_TRUE(name.startsWith(start)) << name.toStdString();
            if (start.size() + c.name.size() <= 255) {
                EXPECT_EQ(name, start + c.name);
            } else {
                EXPECT_GE(name.size(), 255 - 3) << "as much as fits, to the last whole character";
                EXPECT_TRUE(QRegularExpression("~[0-9a-f]{16}$").match(QString::fromLatin1(name)).hasMatch());
                EXPECT_FALSE(carriesRawBytes(pathFromBytes(name))) << "cut between two characters";
            }
            all.insert(names[i]);
        }
    }
    EXPECT_EQ(all.size(), qsizetype(std::size(cases)) * 9) << "no two alike";
    // Two long names that share their start park apart.
    const QString one = at(QString(250, 'y') + "1.jpg");
    const QString two = at(QString(250, 'y') + "2.jpg");
    EXPECT_NE(BatchRenameService::parkingNames(one).first(), BatchRenameService::parkingNames(two).first());
}

// With every derived parking name held by earlier items, the file parks under a random name that is just as
// visible and telling, told before it goes there; the earlier items stay as they were.
TEST_F(RenameOnDisk, EveryParkingNameTakenParksUnderARandomOne) {
    for (const QString& name : BatchRenameService::parkingNames(at("IMG.jpg")))
        writeFile(name, "earlier");
    make("IMG.jpg", "pixels");
    ASSERT_EQ(::link(pathBytes(at("IMG.jpg")).constData(), pathBytes(at("img.jpg")).constData()), 0);
    QStringList parkedAt;
    EXPECT_EQ(m_service.renameFile(at("IMG.jpg"), at("img.jpg"),
                                   [&](const BatchRenameService::MoveStep& step) { parkedAt << step.parkedAt; }),
              at("img_1.jpg"));
    ASSERT_FALSE(parkedAt.isEmpty());
    EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(m_dir.path())
                                   + "/kestrovane-renaming\\([0-9A-F]{8}\\)-IMG\\.jpg$")
                    .match(parkedAt.first())
                    .hasMatch())
        << parkedAt.first().toStdString();
    EXPECT_EQ(readFile(at("img_1.jpg")), "pixels");
    for (const QString& name : BatchRenameService::parkingNames(at("IMG.jpg")))
        EXPECT_EQ(readFile(name), "earlier");
    EXPECT_EQ(entries().size(), 9 + 2);
}

// A drive that takes names in UTF-8 only (FAT, exFAT, NTFS) refuses a new name that keeps bytes of the old one
// that are not: EILSEQ from its no-replace rename, or EINVAL from every kind of move as FAT says it (which
// first reads as a drive without the no-replace rename or links). The entry fails saying why, and the file keeps
// its name.
TEST_F(RenameOnDisk, ANameThatIsNotUtf8IsRefusedWithItsReasonWhereTheDriveTakesOnlyUtf8) {
    const QString source = pathFromBytes(pathBytes(m_dir.path()) + "/bad\xff\xfe.png");
    writeFile(source, "pixels");
    for (const int refusal : {EILSEQ, EINVAL}) {
        SCOPED_TRACE(refusal);
        FileMoveCalls calls = FileMoveCalls::system();
        const auto refusing = [refusal](const std::function<int(const char*, const char*)>& move) {
            return [move, refusal](const char* from, const char* to) {
                if (carriesRawBytes(pathFromBytes(QByteArray(to)))) {
                    errno = refusal;
                    return -1;
                }
                return move(from, to);
            };
        };
        calls.renameNoReplace = refusing(calls.renameNoReplace);
        calls.link = refusing(calls.link);
        calls.rename = refusing(calls.rename);
        const BatchRenameService utf8Drive([] { return QDateTime::currentDateTime(); }, calls);
        try {
            utf8Drive.renameFile(source, pathFromBytes(pathBytes(m_dir.path()) + "/new_bad\xff\xfe.png"));
            ADD_FAILURE() << "renamed to a name the drive refuses";
        } catch (const RenameError& error) {
            EXPECT_EQ(error.kind(), RenameError::Case::InvalidFileName);
            EXPECT_EQ(error.message(), RenameError(RenameError::Case::InvalidFileName, L("reason_name_not_utf8")).message());
        }
        EXPECT_EQ(entries(), QStringList{pathFromBytes("bad\xff\xfe.png")});
        EXPECT_EQ(readFile(source), "pixels");
    }
}

TEST_F(RenameOnDisk, UnicodeFormsAreDifferentNamesByteForByte) {
    const QString composed = QString::fromUtf8("caf\u00e9.jpg");
    const QString decomposed = QString::fromUtf8("cafe\u0301.jpg");
    make(decomposed, "d");
    EXPECT_EQ(m_service.renameFile(at(decomposed), at(composed)), at(composed));
    EXPECT_EQ(entries(), (QStringList{composed}));
}

TEST_F(RenameOnDisk, EveryCandidateTakenGivesARandomName) {
    make("src.txt");
    make("n.txt");
    for (int i = 1; i <= 9999; ++i)
        QFile(at(QStringLiteral("n_%1.txt").arg(i))).open(QIODevice::WriteOnly);
    const QString result = m_service.renameFile(at("src.txt"), at("n.txt"));
    EXPECT_TRUE(QRegularExpression("/n_[0-9A-F]{8}\\.txt$").match(result).hasMatch()) << result.toStdString();
    EXPECT_EQ(readFile(result), "src.txt");
}

TEST_F(RenameOnDisk, Errors) {
    EXPECT_EQ(caseOf([&] { m_service.renameFile(at("missing.jpg"), at("new.jpg")); }), RenameError::Case::FileNotFound);

    make("a.jpg");
    const QString longName = QString(252, 'x') + ".jpg"; // 256 bytes
    EXPECT_EQ(caseOf([&] { m_service.renameFile(at("a.jpg"), at(longName)); }), RenameError::Case::InvalidFileName);
    const QString longUtf8 = QString(126, QChar(0x00e9)) + ".jpg"; // 126 two-byte letters: 256 bytes
    EXPECT_EQ(caseOf([&] { m_service.renameFile(at("a.jpg"), at(longUtf8)); }), RenameError::Case::InvalidFileName);
    // The limit counts the numbered variant too.
    const QString fits = QString(251, 'y') + ".jpg"; // 255 bytes
    make(fits);
    EXPECT_EQ(caseOf([&] { m_service.renameFile(at("a.jpg"), at(fits)); }), RenameError::Case::InvalidFileName);
    EXPECT_TRUE(QFile::exists(at("a.jpg")));
}

// The bench command's dry run refuses the names the rename would refuse, and moves nothing either way.
TEST_F(RenameOnDisk, DryRunChecksWhatTheRenameChecks) {
    make("a.jpg");
    make("b.jpg");
    const auto dryRun = [&](const QString& prefix) {
        return ChildProcess::run(QStringLiteral(KV_BUILD_DIR "/bench/kvengine"),
                                 {QStringLiteral("rename"), at("a.jpg"), at("b.jpg"), QStringLiteral("--pattern"),
                                  QStringLiteral("sequence"), QStringLiteral("--prefix"), prefix,
                                  QStringLiteral("--dry-run")});
    };
    const ChildProcess::Result refused = dryRun(QString(300, 'p'));
    EXPECT_EQ(refused.exitCode, 1);
    const QList<QByteArray> lines = refused.standardOutput.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    for (const QByteArray& line : lines) {
        EXPECT_TRUE(line.contains("\"ok\":false")) << line.toStdString();
        EXPECT_TRUE(line.contains(L("error_rename_invalid_file_name").toUtf8())) << line.toStdString();
    }
    const ChildProcess::Result accepted = dryRun(QStringLiteral("trip"));
    EXPECT_EQ(accepted.exitCode, 0) << accepted.standardOutput.toStdString();
    EXPECT_EQ(entries(), (QStringList{"a.jpg", "b.jpg"}));
}

TEST_F(RenameOnDisk, LockedFolderIsPermissionDenied) {
    make("a.jpg");
    const QByteArray folder = QFile::encodeName(m_dir.path());
    bool immutable = false;
    if (::geteuid() == 0) {
        // Folder permissions do not stop root; an immutable folder does.
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        if (!immutable)
            GTEST_SKIP() << "cannot lock a folder against root on this file system";
    } else {
        ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    const auto error = caseOf([&] { m_service.renameFile(at("a.jpg"), at("b.jpg")); });
    if (immutable) {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        ::close(fd);
    } else {
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_EQ(error, RenameError::Case::PermissionDenied);
    EXPECT_EQ(entries(), (QStringList{"a.jpg"}));
}

// A removable drive (FAT through FUSE, say) offers neither the no-replace rename nor hard links: the move falls
// back to a plain rename after checking the name, and still never replaces a file.
TEST_F(RenameOnDisk, DriveWithoutNoReplaceOrLinks) {
    struct Counts {
        int plainRenames = 0;
    };
    auto counts = std::make_shared<Counts>();
    auto driveCalls = [counts](int plainRenameError) {
        FileMoveCalls calls = FileMoveCalls::system();
        calls.renameNoReplace = [](const char*, const char*) {
            errno = EINVAL;
            return -1;
        };
        calls.link = [](const char*, const char*) {
            errno = EPERM;
            return -1;
        };
        const auto plain = calls.rename;
        calls.rename = [counts, plain, plainRenameError](const char* from, const char* to) {
            ++counts->plainRenames;
            if (plainRenameError != 0) {
                errno = plainRenameError;
                return -1;
            }
            return plain(from, to);
        };
        return calls;
    };

    const BatchRenameService drive([] { return QDateTime::currentDateTime(); }, driveCalls(0));
    make("a.jpg");
    make("b.jpg", "other");
    EXPECT_EQ(drive.renameFile(at("a.jpg"), at("c.jpg")), at("c.jpg"));
    // A taken name is never replaced: the first free variant is chosen.
    EXPECT_EQ(drive.renameFile(at("c.jpg"), at("b.jpg")), at("b_1.jpg"));
    EXPECT_EQ(entries(), (QStringList{"b.jpg", "b_1.jpg"}));
    EXPECT_EQ(readFile(at("b.jpg")), "other");
    EXPECT_EQ(readFile(at("b_1.jpg")), "a.jpg");
    EXPECT_EQ(counts->plainRenames, 2);

    // A real refusal by the drive is still reported as one, and the file keeps its name.
    const BatchRenameService locked([] { return QDateTime::currentDateTime(); }, driveCalls(EACCES));
    EXPECT_EQ(caseOf([&] { locked.renameFile(at("b_1.jpg"), at("d.jpg")); }), RenameError::Case::PermissionDenied);
    const BatchRenameService readOnly([] { return QDateTime::currentDateTime(); }, driveCalls(EROFS));
    EXPECT_EQ(caseOf([&] { readOnly.renameFile(at("b_1.jpg"), at("d.jpg")); }), RenameError::Case::UnknownError);
    EXPECT_EQ(entries(), (QStringList{"b.jpg", "b_1.jpg"}));
}

// Names whose bytes are not UTF-8 (café.jpg written in Latin-1) are renamed, their bytes kept in the new name.
TEST_F(RenameOnDisk, NameThatIsNotUtf8) {
    const QByteArray latin1 = QFile::encodeName(m_dir.path()) + "/caf\xe9.jpg";
    const int fd = ::open(latin1.constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "photo", 5), 5);
    ::close(fd);

    const QString source = pathFromBytes(latin1);
    EXPECT_EQ(pathBytes(source), latin1);
    FileItem item;
    item.path = source;
    item.name = source.mid(source.lastIndexOf('/') + 1);
    RenameSettings settings;
    settings.pattern = RenamePattern::OriginalName;
    settings.prefix = QStringLiteral("x");
    const QString newName = m_service.generateNewName(item, 0, settings, nullptr);
    EXPECT_EQ(pathBytes(newName), QByteArray("x_caf\xe9.jpg"));

    EXPECT_EQ(m_service.renameFile(source, at(newName)), at(newName));
    EXPECT_EQ(entries(), (QStringList{pathFromBytes("x_caf\xe9.jpg")}));
    EXPECT_EQ(readFile(at(newName)), "photo");
    EXPECT_EQ(::access(latin1.constData(), F_OK), -1);
}
