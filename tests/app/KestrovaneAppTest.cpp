// SPDX-License-Identifier: MIT
#include "app/AboutView.h"
#include "app/KestrovaneApp.h"
#include "app/MainWindow.h"
#include "app/Sidebar.h"
#include "platform/Localization.h"
#include "RecordingPreferences.h"
#include "support/Patience.h"
#include "widgets/FileRevealer.h"
#include "workflows/ImageCompressViewModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A revealer that does nothing and returns false for any path.
class NoRevealer final : public kv::FileRevealer {
public:
    bool reveal(const QString&) override { return false; }
};

// Counts the visible top-level windows that contain an AboutView anywhere among their children.
int visibleAboutWindows() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->findChild<kv::AboutView*>())
            ++count;
    return count;
}

TEST(KestrovaneApp, AboutTwiceLeavesOneAboutWindow) {
    kv::KestrovaneApp app(std::make_unique<kv::test::RecordingPreferences>(), std::make_unique<NoRevealer>(),
                          kv::ScreenFactory());
    app.showAbout();
    // A QPointer is used so it becomes null if the first window is deleted, rather than dangling.
    QPointer<QWidget> first = app.aboutWindowController().window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("About Kestrovane"));
    EXPECT_EQ(first->size(), QSize(kv::AboutView::kWidth, kv::AboutView::kHeight));
    app.showAbout();
    // A second showAbout gives a different window, and only one About window stays visible.
    EXPECT_NE(app.aboutWindowController().window(), first.data());
    EXPECT_EQ(visibleAboutWindows(), 1);
    app.aboutWindowController().window()->close();
    EXPECT_EQ(visibleAboutWindows(), 0);
}

TEST(KestrovaneApp, NewWindowsShareTheRememberedTool) {
    kv::KestrovaneApp app(std::make_unique<kv::test::RecordingPreferences>(), std::make_unique<NoRevealer>(),
                          kv::ScreenFactory());
    kv::MainWindow* first = app.newWindow();
    first->select(kv::SidebarItem::ImageResize);
    kv::MainWindow* second = app.newWindow();
    EXPECT_EQ(second->selectedItem(), kv::SidebarItem::ImageResize);
    EXPECT_EQ(app.windows().size(), 2);
    first->close();
    // Deferred deletions are delivered before counting, since the closed window is expected to
    // leave the list only then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app.windows().size(), 1);
}

// A stored list that could not be read is told to the person once, beside the window and under the tool's name;
// the message waits for no answer, and goes when the person closes it.
TEST(KestrovaneApp, AListThatCouldNotBeReadIsToldBesideTheWindow) {
    auto preferences = std::make_unique<kv::test::RecordingPreferences>();
    // Bytes that cannot be read are stored under the compress tool's list key before the
    // application starts.
    preferences->store.setJournalBytes(QString::fromLatin1(kv::ImageCompressViewModel::filesListKey), "junk");
    kv::KestrovaneApp app(std::move(preferences), std::make_unique<NoRevealer>(), kv::ScreenFactory());
    app.newWindow();
    ASSERT_TRUE(app.models().model<kv::ImageCompressViewModel>());
    // The notice appears asynchronously, so the test waits for it before checking that exactly one
    // exists.
    ASSERT_TRUE(kv::test::eventually([&app] { return !app.listNotices().isEmpty(); }));
    ASSERT_EQ(app.listNotices().size(), 1);
    auto* box = qobject_cast<QMessageBox*>(app.listNotices().constFirst());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), kv::title(kv::SidebarItem::ImageCompress));
    // The expected text is built from the same localized strings the application uses, so it stays
    // right under any translation.
    EXPECT_EQ(box->text(), kv::L("stored_list_damaged")
                               .arg(QStringLiteral("memory"), kv::L("stored_list_reason_damaged"),
                                    QStringLiteral("memory (set aside 1)")));
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    // Deferred deletions are delivered so the closed message box is gone before the list of
    // notices is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app.listNotices().isEmpty());
}

TEST(AboutView, ShowsTheBuildsNameAndVersionOrTheFallbacks) {
    // textOr returns the fallback for an integer, a null variant or an empty string, and the value
    // only for a non-empty string.
    EXPECT_EQ(kv::AboutView::textOr(QVariant(42), QStringLiteral("Kestrovane")), QStringLiteral("Kestrovane"));
    EXPECT_EQ(kv::AboutView::textOr(QVariant(), QStringLiteral("1.0")), QStringLiteral("1.0"));
    EXPECT_EQ(kv::AboutView::textOr(QString(), QStringLiteral("1.0")), QStringLiteral("1.0"));
    EXPECT_EQ(kv::AboutView::textOr(QStringLiteral("2.3"), QStringLiteral("1.0")), QStringLiteral("2.3"));

    // The application version is process-wide, so it is saved here and restored at the end to keep
    // other tests unaffected.
    const QString savedVersion = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    {
        kv::AboutView view;
        // With the version cleared, the label shows the fallback "1.0".
        EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("aboutVersion"))->text(), QStringLiteral("Version 1.0"));
    }
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.4"));
    {
        kv::AboutView view;
        EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("aboutVersion"))->text(), QStringLiteral("Version 3.1.4"));
        EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("aboutName"))->text(), QCoreApplication::applicationName());
        EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("aboutDescription"))->wordWrap());
    }
    QCoreApplication::setApplicationVersion(savedVersion);
}

} // namespace

namespace {

TEST(KestrovaneApp, OwnsOneCompressModelForTheWholeProcess) {
    kv::KestrovaneApp app(std::make_unique<kv::test::RecordingPreferences>(), std::make_unique<NoRevealer>(),
                          kv::ScreenFactory());
    kv::ImageCompressViewModel* model = app.models().model<kv::ImageCompressViewModel>();
    ASSERT_NE(model, nullptr);
    // The registry gives the same instance on every request, not a new model each time.
    EXPECT_EQ(app.models().model<kv::ImageCompressViewModel>(), model);
}

} // namespace
