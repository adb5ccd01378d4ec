// SPDX-License-Identifier: MIT
#pragma once

#include "app/ScreenFactory.h"
#include "app/SelectionMemory.h"
#include "widgets/PreviewWindowController.h"
#include "workflows/ModelRegistry.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

namespace kv {

class FileRevealer;
class MainWindow;
class Preferences;

// The application: one preferences store, one set of workflow models and one About window for the whole
// process, and any number of main windows.
class KestrovaneApp : public QObject {
    Q_OBJECT
public:
    KestrovaneApp(std::unique_ptr<Preferences> preferences, std::unique_ptr<FileRevealer> revealer,
                  ScreenFactory screens = ScreenFactory::standard(),
                  SelectionMemory::Clock clock = SelectionMemory::systemClock());
    ~KestrovaneApp() override;

    // Opens another main window, on the tool chosen last.
    MainWindow* newWindow();
    // Opens the About window, replacing one that is open.
    void showAbout();

    QList<MainWindow*> windows() const;
    // The messages shown about stored lists that could not be read or changed, still open.
    QList<QWidget*> listNotices() const;
    PreviewWindowController& aboutWindowController() { return m_about; }
    ModelRegistry& models() { return m_models; }

private:
    // Tells the person, beside the window, about the stored list under `key`; never waits for an answer.
    void tellAboutList(const QString& key, const QString& message);

    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<FileRevealer> m_revealer;
    ModelRegistry m_models;
    ScreenFactory m_screens;
    SelectionMemory::Clock m_clock;
    PreviewWindowController m_about;
    QList<QPointer<MainWindow>> m_windows;
    QList<QPointer<QWidget>> m_listNotices;
};

} // namespace kv
