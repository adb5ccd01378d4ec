// SPDX-License-Identifier: MIT
// Placing an output under the first free name: the finished file is written once however many names are
// taken, taken names and other files stay as they were, and only the entry's own earlier output is replaced.
#include "engine/OutputNames.h"

#include "platform/SafeWrite.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kv::test::readFile;
using kv::test::writeFile;

class OutputNamesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // A writer that counts the bytes it writes.
    kv::SafeWrite countingWriter() {
        return kv::SafeWrite([this](int fd, const void* data, size_t size) {
            const ssize_t n = ::write(fd, data, size);
            if (n > 0)
                written += n;
            return n;
        });
    }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir dir;
    qint64 written = 0;
};

TEST_F(OutputNamesTest, TheFinishedFileIsWrittenOnceHoweverManyNamesAreTaken) {
    const QByteArray contents(100'000, 'x');
    const QString finished = path("finished.bin");
    writeFile(finished, contents);
    for (const char* taken : {"photo.png", "photo 2.png", "photo 3.png", "photo 4.png"})
        writeFile(path(taken), taken);

    struct Case {
        const char* name;
        std::function<QString(const kv::SafeWrite&)> place;
    };
    const Case cases[] = {
        {"file", [&](const kv::SafeWrite& w) { return kv::placeOutputFile(w, finished, path("photo.png"), {}); }},
        {"bytes", [&](const kv::SafeWrite& w) { return kv::placeOutputBytes(w, contents, path("photo.png"), {}); }},
    };
    const char* expected[] = {"photo 5.png", "photo 6.png"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        written = 0;
        EXPECT_EQ(cases[i].place(countingWriter()), path(expected[i]));
        EXPECT_EQ(written, contents.size()) << "written once, not once per taken name";
        EXPECT_EQ(readFile(path(expected[i])), contents);
    }
    for (const char* taken : {"photo.png", "photo 2.png", "photo 3.png", "photo 4.png"})
        EXPECT_EQ(readFile(path(taken)), QByteArray(taken));
    EXPECT_EQ(entries(), (QStringList{"finished.bin", "photo 2.png", "photo 3.png", "photo 4.png", "photo 5.png",
                                      "photo 6.png", "photo.png"}))
        << "no temporary is left";
}

// The entry's earlier output is written over in place, keeping its permissions; a free name before it is not
// skipped.
TEST_F(OutputNamesTest, OnlyTheEntrysEarlierOutputIsReplaced) {
    writeFile(path("logo.webp"), "someone else's");
    writeFile(path("logo 2.webp"), "earlier output");
    ASSERT_EQ(::chmod(path("logo 2.webp").toUtf8().constData(), 0600), 0);
    EXPECT_EQ(kv::placeOutputBytes(kv::SafeWrite(), "new", path("logo.webp"), path("logo 2.webp")),
              path("logo 2.webp"));
    EXPECT_EQ(readFile(path("logo.webp")), QByteArray("someone else's"));
    EXPECT_EQ(readFile(path("logo 2.webp")), QByteArray("new"));
    struct stat info {};
    ASSERT_EQ(::stat(path("logo 2.webp").toUtf8().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(entries(), (QStringList{"logo 2.webp", "logo.webp"}));
}

// A re-run finishes the set in its own earlier folder even when a name before it has been freed since; without
// an earlier folder the first free name is made, and a taken one is stepped around.
TEST_F(OutputNamesTest, ASetFolderIsClaimedOnceAndFoundAgainByItsEntry) {
    const auto candidate = [&](int n) {
        return n == 1 ? path("photo-AppIcon") : dir.filePath(QStringLiteral("photo %1-AppIcon").arg(n));
    };
    ASSERT_TRUE(QDir().mkpath(path("photo 2-AppIcon")));
    EXPECT_EQ(kv::claimOutputFolder(candidate, path("photo 2-AppIcon"), {}), path("photo 2-AppIcon"))
        << "the name before it is free, yet the half-made set is where it goes on";
    EXPECT_EQ(kv::claimOutputFolder(candidate, path("photo 2-AppIcon/Contents.json"), {}), path("photo 2-AppIcon"));
    EXPECT_EQ(kv::claimOutputFolder(candidate, std::nullopt, {}), path("photo-AppIcon"));
    EXPECT_EQ(kv::claimOutputFolder(candidate, std::nullopt, {}), path("photo 3-AppIcon"));
}

} // namespace
