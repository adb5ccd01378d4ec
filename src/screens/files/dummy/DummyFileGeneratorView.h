// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/FileListScreen.h"
#include "widgets/PaintPacer.h"
#include "widgets/ScreenContext.h"

#include <optional>

namespace kv {

class DummyFileViewModel;
class DummySettingsPanelView;
class ListFollower;

// The Dummy File Generator screen: the generated files with their size and state, Generate (off while a
// batch runs), Clear All (which deletes the generated files from disk, after saying how many), the settings
// panel, a preview of generated images, reveal, copy and drag-out of finished files. It takes no files in.
class DummyFileGeneratorView : public FileListScreen {
    Q_OBJECT
public:
    enum ColumnIndex { NameColumn, SizeColumn, StatusColumn, ActionsColumn };

    // Attaches to the process's dummy model in the context's registry. `dialogs` may be nullptr for the
    // desktop's own dialogs.
    explicit DummyFileGeneratorView(const ScreenContext& context, ScreenDialogs* dialogs = nullptr,
                                    QWidget* parent = nullptr);

    DummyFileViewModel& model() { return m_model; }
    DummySettingsPanelView* settingsPanel() const { return m_panel; }

    // The symbol beside an entry's name: "photo.fill" for PNG and JPEG names, "doc.text.fill" otherwise.
    static QString nameSymbol(const FileItem& file);
    // What Clear All's confirmation says it deletes: no file, one file, or the count in the locale's digits.
    static QString clearAllMessage(int fileCount);
    // Whether a row offers the image preview: a completed PNG or JPEG with an output.
    static bool offersPreview(const FileItem& file);
    // The file a drag of the row carries: the output of a completed entry, when it is on disk.
    static std::optional<QString> dragFile(const FileItem& file);

    void generate();
    void showPreview(const FileItem& file);
    void revealInFinder(const FileItem& file);

    // What the strip under the rows says while a batch runs ("Generating file 12 of 2,000"); empty otherwise.
    QString progressText() const;
    QWidget* progressView() const { return m_progress; }
    // How often the window is drawn while a batch runs, in milliseconds; 0: at every change (tests that count
    // what each change costs).
    void setDrawingInterval(int milliseconds) { m_drawingInterval = milliseconds; }
    const ListFollower& listFollower() const { return *m_follower; }

private:
    void followBatch();
    void updateProgress();
    static DummyFileViewModel& modelFor(const ScreenContext& context);
    static Config makeConfig(DummyFileViewModel& model, DummyFileGeneratorView* screen);

    DummyFileViewModel& m_model;
    FileRevealer& m_revealer;
    PaceClock& m_clock;
    // A batch makes hundreds of files a second; the window is drawn at its own pace meanwhile.
    PaintPacer m_pacer;
    DummySettingsPanelView* m_panel = nullptr;
    QWidget* m_progress = nullptr;
    // How often the window is drawn, and the table brought up to date, while a batch runs (milliseconds).
    int m_drawingInterval = 40;
    ListFollower* m_follower = nullptr;
    bool m_following = false;     // the running row is kept in view
    PaceTimer m_follow;           // the next scroll to the running row, while the last was very recent
    std::optional<qint64> m_lastFollowed;
    bool m_scrollingToRun = false; // the view itself, not the person, is scrolling
};

} // namespace kv
