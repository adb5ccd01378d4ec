// SPDX-License-Identifier: MIT
#include "platform/JobTemporaryFolder.h"
#include "platform/PlatformError.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::JobTemporaryFolder;

namespace {

// Points the system's temporary folder somewhere of the test's own for the fixture's lifetime.
class JobTemporaryFolderTest : public ::testing::Test {
protected:
    // Every test points TMPDIR into scratch, so a scratch folder that could not be made stops the
    // test at once.
    void SetUp() override { ASSERT_TRUE(scratch.isValid()); }
    QTemporaryDir scratch;
    // Declared after scratch, so the path exists when TMPDIR is set, and destroyed before it, so
    // TMPDIR is restored before scratch is removed.
    const kv::test::ScopedEnvironment tmpdir{"TMPDIR", QFile::encodeName(scratch.path())};
};

TEST_F(JobTemporaryFolderTest, EachJobGetsItsOwnFolderRemovedWithItsContents) {
    QString firstPath;
    {
        const JobTemporaryFolder first(QStringLiteral("compress"));
        const JobTemporaryFolder second(QStringLiteral("compress"));
        firstPath = first.path();
        EXPECT_NE(first.path(), second.path());
        EXPECT_EQ(QFileInfo(first.path()).absolutePath(), QFileInfo(scratch.path()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(first.path()).fileName().startsWith(QStringLiteral("kestrovane-compress-")));
        // Only the owner may look inside.
        EXPECT_EQ(QFileInfo(first.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

        // filePath takes a relative path with a subfolder; writing one level deep shows that
        // removal takes nested contents too.
        const QString nested = first.filePath(QStringLiteral("0/page.png"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(nested).absolutePath()));
        kv::test::writeFile(nested, "intermediate");
        EXPECT_TRUE(QFileInfo(nested).isFile());
    }
    EXPECT_FALSE(QFileInfo::exists(firstPath));
    // The second folder went too, leaving scratch empty.
    EXPECT_TRUE(kv::test::folderEntries(scratch.path()).isEmpty());
}

// The folder is removed by its destructor as the exception unwinds the stack.
TEST_F(JobTemporaryFolderTest, RemovedWhenTheJobThrows) {
    QString path;
    try {
        const JobTemporaryFolder folder(QStringLiteral("convert"));
        path = folder.path();
        kv::test::writeFile(folder.filePath(QStringLiteral("partial")), "x");
        throw std::runtime_error("job failed");
    } catch (const std::runtime_error&) {
    }
    // Proves the folder was made before the throw, so the next check cannot pass on an empty path.
    ASSERT_FALSE(path.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(JobTemporaryFolderTest, UnusableTemporaryFolderIsAPlatformError) {
    // A plain file where the temporary folder should be: nothing can be made under it, not even by root.
    const QString notAFolder = scratch.filePath(QStringLiteral("file"));
    kv::test::writeFile(notAFolder, "x");
    // This inner setting covers the fixture's one until the end of the test.
    const kv::test::ScopedEnvironment fileAsTmpdir("TMPDIR", QFile::encodeName(notAFolder));
    EXPECT_THROW(JobTemporaryFolder(QStringLiteral("resize")), kv::PlatformError);
}

} // namespace
