// SPDX-License-Identifier: MIT
#include "widgets/FileRevealer.h"

#include "support/TestFiles.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Catches the folders the revealer asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

QDBusConnection noBus() {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kestrovane-test-bus"),
                                         QStringLiteral("kestrovane-no-bus"));
}

TEST(DesktopFileRevealer, WithoutAFileManagerOpensTheFilesFolder) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.png"));
    kv::test::writeFile(file, "x");
    OpenedUrls opened;
    kv::DesktopFileRevealer revealer(noBus());
    EXPECT_TRUE(revealer.reveal(file));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first(), QUrl::fromLocalFile(dir.path()));
}

TEST(DesktopFileRevealer, AMissingFileShowsItsFolderAndAMissingFolderNothing) {
    QTemporaryDir dir;
    OpenedUrls opened;
    kv::DesktopFileRevealer revealer(noBus());
    EXPECT_TRUE(revealer.reveal(dir.filePath(QStringLiteral("gone.png"))));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
    EXPECT_FALSE(revealer.reveal(dir.filePath(QStringLiteral("no/such/folder/gone.png"))));
    EXPECT_EQ(opened.urls.size(), 1);
}

} // namespace

#include "FileRevealerTest.moc"
