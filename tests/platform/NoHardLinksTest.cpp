// SPDX-License-Identifier: MIT
// Placing a file without replacing one on a drive that has neither a rename that refuses a taken name nor hard
// links (FAT and exFAT through FUSE), played here by calls that refuse the way such a drive's do: every way of
// placing still works, never replaces a file that is there, and leaves nothing behind on any way out.
#include "platform/PlatformError.h"
#include "platform/SafeWrite.h"
#include "platform/StreamingFile.h"
#include "platform/TemporaryLedger.h"
#include "support/ExfatMount.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <unistd.h>

using kv::PlatformError;
using kv::SafeWrite;
using kv::StreamingFile;
using namespace kv::test;

namespace {

SafeWrite::NoReplaceCalls refusing(int renameError, int linkError,
                                   std::function<void(const char* to)> meanwhile = {}) {
    return SafeWrite::NoReplaceCalls{
        [renameError](const char*, const char*) {
            errno = renameError;
            return -1;
        },
        [linkError, meanwhile](const char*, const char* to) {
            if (meanwhile)
                meanwhile(to);
            errno = linkError;
            return -1;
        },
    };
}

// What an exFAT drive through FUSE answers.
SafeWrite::NoReplaceCalls exfatFuse() { return refusing(EINVAL, EPERM); }

SafeWrite writerWith(const SafeWrite::NoReplaceCalls& calls) { return SafeWrite(SafeWrite::WriteFunction(&::write), calls); }

// Where the files are: a folder here with calls that refuse as the drive's do, or a real exFAT drive through
// FUSE with the system's own calls.
enum class Drive { Played, ExfatFuse };

class NoHardLinksTest : public ::testing::TestWithParam<Drive> {
protected:
    void SetUp() override {
        if (GetParam() == Drive::ExfatFuse) {
            exfat.emplace();
            if (!exfat->isMounted())
                GTEST_SKIP() << exfat->whyNot().toStdString();
            folder = exfat->path();
        } else {
            ASSERT_TRUE(dir.isValid());
            folder = dir.path();
        }
        writeFile(at("taken.png"), "somebody's file");
        writeFile(at("finished.bin"), "the new file");
    }
    QString at(const char* name) const { return folder + QLatin1Char('/') + QString::fromUtf8(name); }
    SafeWrite::NoReplaceCalls calls() const {
        return GetParam() == Drive::ExfatFuse ? SafeWrite::NoReplaceCalls::system() : exfatFuse();
    }
    void expectEntries(QStringList expected) const {
        expected.sort();
        EXPECT_EQ(folderEntries(folder), expected) << "no temporary or reservation is left";
    }

    QTemporaryDir dir;
    std::optional<ExfatMount> exfat;
    QString folder;
    kv::TemporaryLedger& ledger = kv::TemporaryLedger::process();
    const qsizetype notedBefore = ledger.count();
};

using PlayedDrive = NoHardLinksTest;
using RealDrive = NoHardLinksTest;

// Each way of placing a new file: true when placed, false when the name was taken (or EEXIST thrown).
struct Way {
    const char* name;
    std::function<bool(const SafeWrite::NoReplaceCalls&, const QString& finished, const QString& to)> place;
};

const Way ways[] = {
    {"writeNew",
     [](const SafeWrite::NoReplaceCalls& calls, const QString&, const QString& to) {
         writerWith(calls).writeNew(to, "the new file");
         return true;
     }},
    {"prepareNew",
     [](const SafeWrite::NoReplaceCalls& calls, const QString& finished, const QString& to) {
         SafeWrite::PreparedFile prepared = writerWith(calls).prepareNew(to, finished);
         return prepared.placeUnlessTaken(to);
     }},
    {"StreamingFile",
     [](const SafeWrite::NoReplaceCalls& calls, const QString&, const QString& to) {
         StreamingFile file(QFileInfo(to).absolutePath(), {}, calls);
         file.write(QByteArrayView("the new file"));
         return file.placeNew(to);
     }},
    {"moveNoReplace",
     [](const SafeWrite::NoReplaceCalls& calls, const QString& finished, const QString& to) {
         SafeWrite::moveNoReplace(finished, to, calls);
         return true;
     }},
};

TEST_P(NoHardLinksTest, EveryWayOfPlacingTakesAFreeNameAndNeverATakenOne) {
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        writeFile(at("finished.bin"), "the new file");
        bool placed = true;
        try {
            placed = way.place(calls(), at("finished.bin"), at("taken.png"));
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.code(), EEXIST);
            placed = false;
        }
        EXPECT_FALSE(placed);
        EXPECT_EQ(readFile(at("taken.png")), QByteArray("somebody's file"));

        ASSERT_TRUE(way.place(calls(), at("finished.bin"), at("free.png")));
        EXPECT_EQ(readFile(at("free.png")), QByteArray("the new file"));
        EXPECT_EQ(ledger.count(), notedBefore) << "the reservation and the temporary are struck off";
        QStringList expected{"taken.png", "free.png"};
        if (QFile::exists(at("finished.bin")))
            expected << "finished.bin";
        expectEntries(expected);
        ASSERT_TRUE(QFile::remove(at("free.png")));
    }
}

// Whatever a drive answers for a missing no-replace rename and for a missing hard link, the fallback places the
// file; any other refusal is the system's reason, passed on without trying further.
TEST_P(PlayedDrive, OnlyTheAnswersOfAMissingCallLeadToTheReservation) {
    const struct {
        int renameError;
        int linkError;
        int thrown; // 0: placed
    } cases[] = {
        {EINVAL, EPERM, 0},       {ENOSYS, EPERM, 0},        {EOPNOTSUPP, EOPNOTSUPP, 0}, {EINVAL, EMLINK, 0},
        {EINVAL, ENOSYS, 0},      {EXDEV, EPERM, EXDEV},     {EACCES, EPERM, EACCES},     {EINVAL, EACCES, EACCES},
        {EINVAL, ENOSPC, ENOSPC}, {EINVAL, EEXIST, EEXIST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::strerror(c.renameError) << ", then " << std::strerror(c.linkError));
        writeFile(at("finished.bin"), "the new file");
        try {
            SafeWrite::moveNoReplace(at("finished.bin"), at("free.png"), refusing(c.renameError, c.linkError));
            EXPECT_EQ(c.thrown, 0);
            EXPECT_EQ(readFile(at("free.png")), QByteArray("the new file"));
            ASSERT_TRUE(QFile::remove(at("free.png")));
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.code(), c.thrown);
            EXPECT_EQ(readFile(at("finished.bin")), QByteArray("the new file"));
        }
        expectEntries(c.thrown == 0 ? QStringList{"taken.png"} : QStringList{"taken.png", "finished.bin"});
        EXPECT_EQ(ledger.count(), notedBefore);
    }
}

// A file that another writer puts at the name after the faster calls were refused is never replaced: the
// reservation finds the name taken.
TEST_P(PlayedDrive, AFileThatAppearsMeanwhileIsNeverReplaced) {
    const auto anotherWriter = [](const char* to) { writeFile(QFile::decodeName(to), "another writer's file"); };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        writeFile(at("finished.bin"), "the new file");
        bool placed = true;
        try {
            placed = way.place(refusing(EINVAL, EPERM, anotherWriter), at("finished.bin"), at("contested.png"));
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.code(), EEXIST);
            placed = false;
        }
        EXPECT_FALSE(placed);
        EXPECT_EQ(readFile(at("contested.png")), QByteArray("another writer's file"));
        ASSERT_TRUE(QFile::remove(at("contested.png")));
        EXPECT_EQ(ledger.count(), notedBefore);
    }
}

// When the rename over the reservation fails, the reservation goes again: nothing is left under the name.
TEST_P(NoHardLinksTest, AReservationThatCannotBeCompletedIsRemoved) {
    try {
        SafeWrite::moveNoReplace(at("gone.bin"), at("free.png"), calls());
        FAIL() << "a missing file was moved";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.code(), ENOENT);
    }
    expectEntries({"taken.png", "finished.bin"});
    EXPECT_EQ(ledger.count(), notedBefore);
}

// Replacing an input by a file of another name: the new file is placed whole while the input is still there,
// and only then does the input go. A taken name fails whole, with the input untouched, naming the user's file.
TEST_P(NoHardLinksTest, AnInputIsReplacedOnlyOnceItsReplacementIsComplete) {
    const QString input = at("photo.jpg");
    writeFile(input, "the original");
    QByteArray placedWhileInputStayed;
    const auto check = [&] {
        if (readFile(input) == QByteArray("the original") && QFile::exists(at("photo.png")))
            placedWhileInputStayed = readFile(at("photo.png"));
    };
    writerWith(calls()).replaceInput(input, at("finished.bin"), at("photo.png"), check);
    EXPECT_EQ(placedWhileInputStayed, QByteArray("the new file"));
    EXPECT_EQ(readFile(at("photo.png")), QByteArray("the new file"));
    EXPECT_FALSE(QFile::exists(input));

    writeFile(input, "the original");
    try {
        writerWith(calls()).replaceInput(input, at("finished.bin"), at("taken.png"));
        FAIL() << "a taken name was replaced";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.code(), EEXIST);
        EXPECT_TRUE(error.message().contains(at("taken.png"))) << error.message().toStdString();
        EXPECT_FALSE(error.message().contains(QStringLiteral(".kv-"))) << "names a temporary";
    }
    EXPECT_EQ(readFile(input), QByteArray("the original"));
    EXPECT_EQ(readFile(at("taken.png")), QByteArray("somebody's file"));
    expectEntries({"taken.png", "finished.bin", "photo.jpg", "photo.png"});
    EXPECT_EQ(ledger.count(), notedBefore);
}

// A name taken under another spelling is taken too where names ignore letter case.
TEST_P(RealDrive, ANameTakenUnderAnotherSpellingIsNotReplaced) {
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        writeFile(at("finished.bin"), "the new file");
        bool placed = true;
        try {
            placed = way.place(calls(), at("finished.bin"), at("TAKEN.PNG"));
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.code(), EEXIST);
            placed = false;
        }
        EXPECT_FALSE(placed);
        EXPECT_EQ(readFile(at("taken.png")), QByteArray("somebody's file"));
        expectEntries({"taken.png", "finished.bin"});
    }
}

std::string driveName(const testing::TestParamInfo<Drive>& info) {
    return info.param == Drive::Played ? "Played" : "ExfatFuse";
}
INSTANTIATE_TEST_SUITE_P(Drives, NoHardLinksTest, ::testing::Values(Drive::Played, Drive::ExfatFuse), driveName);
INSTANTIATE_TEST_SUITE_P(Drives, PlayedDrive, ::testing::Values(Drive::Played), driveName);
INSTANTIATE_TEST_SUITE_P(Drives, RealDrive, ::testing::Values(Drive::ExfatFuse), driveName);

} // namespace
