// SPDX-License-Identifier: MIT
#include "app/AboutView.h"
#include "app/KestrovaneApp.h"
#include "app/MainWindow.h"
#include "RecordingPreferences.h"
#include "widgets/FileRevealer.h"
#include "workflows/ImageCompressViewModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class NoRevealer final : public kv::FileRevealer {
public:
    bool reveal(const QString&) override { return false; }
};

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
    QPointer<QWidget> first = app.aboutWindowController().window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("About Kestrovane"));
    EXPECT_EQ(first->size(), QSize(kv::AboutView::kWidth, kv::AboutView::kHeight));
    app.showAbout();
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app.windows().size(), 1);
}

TEST(AboutView, ShowsTheBuildsNameAndVersionOrTheFallbacks) {
    EXPECT_EQ(kv::AboutView::textOr(QVariant(42), QStringLiteral("Kestrovane")), QStringLiteral("Kestrovane"));
    EXPECT_EQ(kv::AboutView::textOr(QVariant(), QStringLiteral("1.0")), QStringLiteral("1.0"));
    EXPECT_EQ(kv::AboutView::textOr(QString(), QStringLiteral("1.0")), QStringLiteral("1.0"));
    EXPECT_EQ(kv::AboutView::textOr(QStringLiteral("2.3"), QStringLiteral("1.0")), QStringLiteral("2.3"));

    const QString savedVersion = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    {
        kv::AboutView view;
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
    EXPECT_EQ(app.models().model<kv::ImageCompressViewModel>(), model);
}

} // namespace
