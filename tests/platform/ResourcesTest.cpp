// SPDX-License-Identifier: MIT
#include "platform/Resources.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// For each root in order, the tool is looked for in Tools first, then in the root itself.
TEST(Resources, ToolsFolderComesFirstThenTheRootThenTheNextRoot) {
    QTemporaryDir first, second;
    QDir(first.path()).mkpath("Tools");
    // pngquant exists only at the top of the first root for now.
    kv::test::writeFile(first.filePath("pngquant"), "root");
    QDir(second.path()).mkpath("Tools");
    kv::test::writeFile(second.filePath("Tools/vtracer"), "second");

    const kv::Resources resources({first.path(), second.path()});
    EXPECT_EQ(resources.toolPath("pngquant"), first.filePath("pngquant"));
    // Adding a Tools copy afterwards changes the answer, so toolPath looks on every call.
    kv::test::writeFile(first.filePath("Tools/pngquant"), "tools");
    EXPECT_EQ(resources.toolPath("pngquant"), first.filePath("Tools/pngquant"));
    // vtracer is found in the second root's Tools after the first root has no copy.
    EXPECT_EQ(resources.toolPath("vtracer"), second.filePath("Tools/vtracer"));
    // A tool found nowhere gives an empty string.
    EXPECT_EQ(resources.toolPath("missing"), QString());
}

TEST(Resources, BuildFolderShipsPngquant) {
    // KV_BUILD_DIR comes from the build; the built Resources folder must hold an executable
    // pngquant.
    const kv::Resources resources({QStringLiteral(KV_BUILD_DIR "/Resources")});
    const QString pngquant = resources.toolPath("pngquant");
    ASSERT_FALSE(pngquant.isEmpty());
    EXPECT_TRUE(QFileInfo(pngquant).isExecutable());
}
