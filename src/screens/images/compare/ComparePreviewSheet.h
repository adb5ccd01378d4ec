// SPDX-License-Identifier: MIT
#pragma once

#include "workflows/FileItem.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace kv {

class CompareView;

// What reading one image file for a preview gives: the bytes read and the decoded image, or why not.
struct PreviewImage {
    std::optional<qint64> byteCount; // absent when the file could not be read
    std::optional<QImage> image;     // absent when the bytes are no image our readers decode
    QString error;                   // the read error's message
    QString errorType;               // the read error's type name
};

// Reads and decodes an image file through our own readers (so HEIC, WebP and SVG show), upright. Runs on
// any thread; touches nothing but its arguments. `logTag` names the sheet in the read's diagnostic line,
// `readLine` is that line (empty: silent).
PreviewImage readPreviewImage(const QString& path, const char* logTag = nullptr, const QString& readLine = {});

// One before-and-after comparison of an entry in an auxiliary window. It works on the copy of the entry it
// was given and reads both files off the main thread once, when it is made; until both reads have ended it
// shows a busy indicator, then the comparison with whatever could be read. Nothing it does reaches the
// tool's model.
class ComparePreviewSheet : public QWidget {
    Q_OBJECT
public:
    struct Style {
        bool showInputError = false; // the red "cannot read" text when the input is missing
        bool formatLines = false;    // the entry's formats as a third label line
        bool verbose = false;        // the step-by-step diagnostic lines
        const char* logTag = "";
        const char* inputErrorLine = nullptr;  // read failures, for the quiet sheet
        const char* outputErrorLine = nullptr;
    };

    bool isLoading() const { return m_loading; }
    CompareView* compareView() const { return m_compare; }
    const FileItem& file() const { return m_file; }

Q_SIGNALS:
    // Both reads have ended and the comparison shows.
    void loaded();

protected:
    ComparePreviewSheet(FileItem file, Style style, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    void loadImages();
    void loadInput(const QString& path);
    void loadOutput(const std::optional<QString>& path);
    void readSide(bool output, const QString& path);
    void childFinished();
    void step(const QString& message) const;

    FileItem m_file;
    Style m_style;
    QStackedLayout* m_pages = nullptr;
    CompareView* m_compare = nullptr;
    bool m_loading = true;
    bool m_appeared = false;
    int m_running = 0;
};

} // namespace kv
