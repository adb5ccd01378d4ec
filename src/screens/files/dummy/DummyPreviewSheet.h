// SPDX-License-Identifier: MIT
#pragma once

#include "workflows/FileItem.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace kv {

class DummyFileViewModel;

// The picture of one generated image with its pixel size and its file size over the top-left corner.
class DummyPreviewArea : public QWidget {
    Q_OBJECT
public:
    explicit DummyPreviewArea(QWidget* parent = nullptr);

    // Nothing: the file could not be read or is no image (the error text shows).
    void setImage(const std::optional<QImage>& image);
    void setFileSize(std::optional<std::int64_t> bytes);

    bool hasImage() const { return !m_image.isNull(); }
    // The label's lines: the pixel size (when the picture gave one), the file size (when known).
    QString pixelSizeText() const { return m_pixelSize; }
    QString fileSizeText() const { return m_fileSize; }
    // Where the picture is drawn, in widget coordinates.
    QRect pictureRect() const;

    QSize sizeHint() const override { return {760, 540}; }
    QSize minimumSizeHint() const override { return {200, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    mutable QPixmap m_fitted; // the picture at the size it was last drawn
    QString m_pixelSize;
    QString m_fileSize;
};

// The preview window's content for one generated file. It works on the copy of the entry it was given, reads
// and decodes the file off the main thread once, shows a busy indicator until then, and never touches the
// tool's model (held only so the window keeps what it was opened with).
class DummyPreviewSheet : public QWidget {
    Q_OBJECT
public:
    DummyPreviewSheet(const FileItem& file, DummyFileViewModel* model, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    DummyPreviewArea* previewArea() const { return m_area; }
    const FileItem& file() const { return m_file; }

    // The file the window shows: the output when it exists, else the entry's own path when that exists.
    static std::optional<QString> fileToShow(const FileItem& file);

Q_SIGNALS:
    // Loading has ended and the picture (or the error text) shows.
    void loaded();

private:
    void loadImage();
    void finishLoading();

    FileItem m_file;
    DummyFileViewModel* m_model;
    QStackedLayout* m_pages = nullptr;
    DummyPreviewArea* m_area = nullptr;
    bool m_loading = true;
};

} // namespace kv
