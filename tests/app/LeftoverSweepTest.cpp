// SPDX-License-Identifier: MIT
#include "app/LeftoverSweep.h"
#include "dummy/DummyFileViewModel.h"
#include "platform/JobTemporaryFolder.h"
#include "platform/Preferences.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"
#include "workflows/FileItem.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageResizeViewModel.h"
#include "workflows/OutputFolderSetting.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/time.h>

using namespace kv;
using namespace kv::test;

namespace {

// Makes a file or folder look untouched for two minutes, as a killed run's leftovers are by the next start.
void age(const QString& path) {
    // utimes takes two times, access then modification; both are set to the same moment so the
    // path reads as untouched by either.
    timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    // Two minutes back: at a current time of 1000 s both times become 880 s.
    times[0].tv_sec -= 120;
    times[1] = times[0];
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
}

// Each test gets a fresh temporary folder, and HOME and TMPDIR are pointed inside it, so nothing
// the sweep looks at lies outside the test's own files.
class LeftoverSweepTest : public ::testing::Test {
protected:
    QString folder(const QString& name) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // Writes "partial" at folder/name and ages it unless `old` is false, so one helper makes both
    // the stale and the freshly written candidates.
    QString leftover(const QString& folder, const QString& name, bool old = true) {
        const QString path = folder + QLatin1Char('/') + name;
        writeFile(path, "partial");
        if (old)
            age(path);
        return path;
    }

    // Declared before `home` and `tmpdir` because members are built in declaration order and both
    // read `dir`'s path.
    QTemporaryDir dir;
    const ScopedEnvironment home{"HOME", QFile::encodeName(dir.filePath(QStringLiteral("home")))};
    // The sweep never looks at the machine's own temporary folder during a test.
    const ScopedEnvironment tmpdir{"TMPDIR", QFile::encodeName(dir.path())};
    MemoryPreferences preferences;
};

TEST_F(LeftoverSweepTest, StaleTemporariesBesideListedFilesAndInTheTemporaryFolderGo) {
    const QString inputs = folder(QStringLiteral("photos"));
    const QString outputs = folder(QStringLiteral("exported"));
    const QString chosen = folder(QStringLiteral("icons"));
    const QString generated = folder(QStringLiteral("generated"));
    const QString elsewhere = folder(QStringLiteral("elsewhere"));
    const QString tmp = folder(QStringLiteral("tmp"));

    // Its input folder and its output folder are both recorded in the stored compress list, so the
    // sweep must find both through that list.
    FileItem done = FileItem::forFile(inputs + QStringLiteral("/a.png"), 10);
    done.outputPath = outputs + QStringLiteral("/a.png");
    preferences.setBytes(QString::fromLatin1(ImageCompressViewModel::filesListKey), encodeFileList({done}));
    // The other two folders reach the sweep only through stored output folder settings of two
    // different tools.
    OutputFolderSetting(preferences, QString::fromLatin1(ImageResizeViewModel::outputFolderKey)).store(chosen);
    OutputFolderSetting(preferences, kv::DummyFileViewModel::outputFolderKey).store(generated);

    // All four share the ".name.kv-" shape and are aged two minutes, so all four must be removed.
    const QStringList stale{leftover(inputs, QStringLiteral(".a.png.kv-a1B2c3")),
                            leftover(outputs, QStringLiteral(".a.png.kv-d4E5f6")),
                            leftover(chosen, QStringLiteral(".AppIcon.png.kv-g7H8i9")),
                            leftover(generated, QStringLiteral(".kestrovane.kv-s1T2u3"))};
    // The same shape but written just now, so its age alone must keep it.
    const QString fresh = leftover(inputs, QStringLiteral(".b.png.kv-j1K2l3"), /*old=*/false);
    // Stale and well named, but in a folder no preference mentions.
    const QString notListed = leftover(elsewhere, QStringLiteral(".c.png.kv-m4N5o6"));
    const QString userFile = leftover(inputs, QStringLiteral(".hidden-notes"));

    // An aged folder in the temporary folder, holding a file, that no live job owns.
    const QString abandoned = tmp + QStringLiteral("/kestrovane-convert-p7Q8r9");
    ASSERT_TRUE(QDir().mkpath(abandoned));
    writeFile(abandoned + QStringLiteral("/intermediate.png"), "x");
    age(abandoned);
    // With TMPDIR now at `tmp`, the job folder is made there; it is aged like `abandoned`, yet
    // this run still holds it and it must stay.
    const ScopedEnvironment tmpTmpdir("TMPDIR", QFile::encodeName(tmp));
    const JobTemporaryFolder live(QStringLiteral("resize"));
    age(live.path());

    const QStringList folders = leftoversweep::foldersToSweep(preferences);
    EXPECT_TRUE(folders.contains(inputs) && folders.contains(outputs) && folders.contains(chosen)
                && folders.contains(generated));
    // Both lists are sorted because only which paths go is checked, not their order.
    QStringList removed = leftoversweep::sweep(folders, tmp);
    removed.sort();
    QStringList expected = stale + QStringList{abandoned};
    expected.sort();
    EXPECT_EQ(removed, expected);
    for (const QString& kept : {fresh, notListed, userFile, live.path()})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
}

TEST_F(LeftoverSweepTest, AnUnreadableStoredListStillSweepsTheRest) {
    preferences.setBytes(QString::fromLatin1(ImageCompressViewModel::filesListKey), "not json");
    const QString chosen = folder(QStringLiteral("chosen"));
    OutputFolderSetting(preferences, QString::fromLatin1(ImageCompressViewModel::outputFolderKey)).store(chosen);
    const QString stale = leftover(chosen, QStringLiteral(".x.webp.kv-s1T2u3"));
    // The unreadable list gives no folders, yet the stored output folder is still swept.
    const QStringList removed = leftoversweep::start(preferences).result();
    EXPECT_TRUE(removed.contains(stale));
    // The unreadable value is still stored afterwards.
    EXPECT_TRUE(preferences.bytesValue(QString::fromLatin1(ImageCompressViewModel::filesListKey)))
        << "the sweep only reads the stored list";
}

} // namespace
