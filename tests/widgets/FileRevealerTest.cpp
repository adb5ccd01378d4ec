// SPDX-License-Identifier: MIT
#include "widgets/FileRevealer.h"

#include "support/Patience.h"
#include "support/TestFiles.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Catches the folders the revealer asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Registers the open slot as the handler for file URLs, so QDesktopServices::openUrl on a file
    // URL lands in urls instead of a real file manager; a scheme has one handler, so one instance
    // at a time.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Unsetting on destruction lets later tests open file URLs normally again.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
Q_SIGNALS:
    void opened();
public Q_SLOTS:
    // Must stay a slot: QDesktopServices calls the handler by the name given at registration.
    void open(const QUrl& url) {
        urls.append(url);
        // The signal lets a QSignalSpy wait for an opening that happens after reveal has returned.
        Q_EMIT opened();
    }
};

// A stand-in file manager on a private bus: records what it is asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
    QString startupId;
Q_SIGNALS:
    void asked();
public Q_SLOTS:
    // Exported as the ShowItems method through ExportAllSlots; it keeps only the last call's
    // arguments and emits asked so a test can wait for the call.
    void ShowItems(const QStringList& uris, const QString& startup) {
        shown = uris;
        startupId = startup;
        Q_EMIT asked();
    }
};

// A session bus of the test's own, so no desktop on the machine is touched.
class PrivateBus {
public:
    PrivateBus() {
        // Without a dbus-daemon on the PATH the address stays empty, ok() returns false and the
        // bus tests skip.
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        // No service folders: nothing on the machine can be started on this bus.
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        // A session-type bus on a Unix socket under /tmp with EXTERNAL authentication and a policy
        // letting any connection own any name and send anywhere.
        kv::test::writeFile(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                    "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                                    "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        // --nofork keeps the daemon as this QProcess's own child so kill() can stop it;
        // --print-address writes the bus address as its first output line.
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                QStringLiteral("--print-address")});
        // Waits for the start and then for the first output; a timeout in either leaves the
        // address empty.
        if (!m_daemon.waitForStarted(kv::test::patienceMs) || !m_daemon.waitForReadyRead(kv::test::patienceMs))
            return;
        // The printed address ends in a newline, which trimmed removes before it is used to
        // connect.
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        // The daemon is stopped here, before the members go; m_dir, declared first, is destroyed
        // last, so the config outlives the process reading it.
        m_daemon.kill();
        m_daemon.waitForFinished(kv::test::patienceMs);
    }
    bool ok() const { return !m_address.isEmpty(); }
    // Each name makes a separate named connection; the tests disconnect by the same name at their
    // end so the name is released.
    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(m_address, name); }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// A socket path that does not exist gives a connection that is not connected, leaving the revealer
// no file manager to ask.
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
    // The folder holding the file is opened, not the file itself.
    EXPECT_EQ(opened.urls.first(), QUrl::fromLocalFile(dir.path()));
}

TEST(DesktopFileRevealer, AMissingFileShowsItsFolderAndAMissingFolderNothing) {
    QTemporaryDir dir;
    OpenedUrls opened;
    kv::DesktopFileRevealer revealer(noBus());
    // A missing file whose folder exists still counts as revealed, by showing that folder.
    EXPECT_TRUE(revealer.reveal(dir.filePath(QStringLiteral("gone.png"))));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
    // When the folder is missing as well, reveal reports failure and opens nothing more.
    EXPECT_FALSE(revealer.reveal(dir.filePath(QStringLiteral("no/such/folder/gone.png"))));
    EXPECT_EQ(opened.urls.size(), 1);
}

TEST(DesktopFileRevealer, AsksTheFileManagerToShowTheFileSelected) {
    PrivateBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection managerSide = bus.connect(QStringLiteral("kv-test-file-manager"));
    FakeFileManager manager;
    ASSERT_TRUE(managerSide.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                           QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(managerSide.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    QTemporaryDir dir;
    // A space and a '#' in the name check that the file goes out as a percent-encoded file URI.
    const QString file = dir.filePath(QStringLiteral("with space #1.png"));
    kv::test::writeFile(file, "x");
    OpenedUrls opened;
    QSignalSpy asked(&manager, &FakeFileManager::asked);
    kv::DesktopFileRevealer revealer(bus.connect(QStringLiteral("kv-test-app")));
    EXPECT_TRUE(revealer.reveal(file));
    // The call crosses the bus, so the event loop has to run until the manager sees it.
    ASSERT_TRUE(asked.wait(kv::test::patienceMs));
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(file).toString()});
    // With the manager answering, no folder is opened as well.
    EXPECT_TRUE(opened.urls.isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("kv-test-file-manager"));
    QDBusConnection::disconnectFromBus(QStringLiteral("kv-test-app"));
}

TEST(DesktopFileRevealer, ABusWithoutAFileManagerOpensTheFolder) {
    PrivateBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "no dbus-daemon";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.png"));
    kv::test::writeFile(file, "x");
    OpenedUrls opened;
    // The folder may open after reveal has returned, so the test waits on the signal rather than
    // checking at once.
    QSignalSpy openedSpy(&opened, &OpenedUrls::opened);
    kv::DesktopFileRevealer revealer(bus.connect(QStringLiteral("kv-test-lonely-app")));
    EXPECT_TRUE(revealer.reveal(file));
    ASSERT_TRUE(openedSpy.wait(kv::test::patienceMs));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
    QDBusConnection::disconnectFromBus(QStringLiteral("kv-test-lonely-app"));
}

// A folder that cannot be shown is told over the window the reveal was asked from, and holds up that window
// only: the application's other windows go on taking clicks.
TEST(DesktopFileRevealer, AFolderThatCannotBeShownIsToldOverItsOwnWindowOnly) {
    QWidget asker;
    QWidget other;
    auto* askerButton = new QPushButton(QStringLiteral("asker"), &asker);
    auto* otherButton = new QPushButton(QStringLiteral("other"), &other);
    int clicks = 0;
    // Adding 1 and 10 makes the total tell which windows took a click: 10 means only the other
    // window, 11 both.
    QObject::connect(askerButton, &QPushButton::clicked, [&clicks] { clicks += 1; });
    QObject::connect(otherButton, &QPushButton::clicked, [&clicks] { clicks += 10; });
    // Side by side without overlap, so each click position belongs to one window only.
    asker.setGeometry(40, 40, 300, 200);
    other.setGeometry(400, 40, 300, 200);
    asker.show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&asker, kv::test::patienceMs) && QTest::qWaitForWindowExposed(&other, kv::test::patienceMs));

    // A QPointer to the returned widget turns null once the widget is deleted, which the last
    // check relies on.
    QPointer<QWidget> message = kv::DesktopFileRevealer::showFailure(QStringLiteral("/tmp/gone folder"), &asker);
    auto* box = qobject_cast<QMessageBox*>(message.data());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box, kv::test::patienceMs));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->parentWidget(), &asker);
    EXPECT_TRUE(box->text().contains(QStringLiteral("/tmp/gone folder")));

    // Clicks as the desktop delivers them, to each window.
    for (QPushButton* button : {askerButton, otherButton})
        QTest::mouseClick(button->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          button->mapTo(button->window(), button->rect().center()));
    // A window-modal box blocks only its parent window, so the asker's click is swallowed and only
    // the other's counts.
    EXPECT_EQ(clicks, 10) << "only the other window takes the click";

    // Clicking Ok closes the box; its deletion is posted, not immediate.
    box->button(QMessageBox::Ok)->click();
    // Delivers only pending deferred deletions, so the box is gone before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(message) << "the message frees itself once closed";
}

} // namespace

#include "FileRevealerTest.moc"
