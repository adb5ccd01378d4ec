// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ImageFormat.h"
#include "engine/ResizeTypes.h"
#include "engine/resize/ResizeSource.h"

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class WebPCoder;

// One output set planned before anything is drawn: the set folder and, per size, the file it becomes.
struct ResizePlan {
    struct Row {
        ImageSize size;
        QString target;             // absolute path inside `folder`; empty when refused
        QJsonObject catalogueEntry; // icon sets only
        QString refusal;            // why the size cannot be made (an unsafe name, say); empty when fine
    };
    ResizeSettings settings;      // what each size is drawn and encoded with
    QString folder;               // the set folder as planned; a job may take a numbered one (OutputNames.h)
    QString outputFolder;         // where the set folder goes
    QString baseName;             // the source's base name the set folder is named after
    QList<Row> rows;              // in table order
    bool writesCatalogue = false; // "Contents.json" of an icon set
    QString failurePrefix;        // start of the line printed for a size that fails
};

// The engine of the resize tool: one source file into the output set of a preset. Stateless apart from the
// shared WebP coder, so one instance serves any number of jobs at once.
//
// Every set is drawn into a private folder first and then committed into a set folder of its own: the planned
// one when this job creates it or it holds the entry's previous output, else the first free numbered one
// ("photo 2-custom"), so two sources of one name (photo.tiff, photo.bmp) never replace each other's files.
// Each file is committed atomically under a lock on that folder. A job that writes no file at all fails with
// the first size's error; one that misses some sizes fails naming them (SizesNotMade), its written files staying
// and listed in the error.
class ImageResizeService {
public:
    explicit ImageResizeService(const WebPCoder& webPCoder);
    virtual ~ImageResizeService() = default;

    // Makes and writes the output set of `settings.preset`. Throws ResizeError (InvalidSize for an empty list
    // of sizes, CannotCreateOutputFolder, the first size's error when nothing was written, SizesNotMade with
    // the written files when some sizes were not) or a PlatformError.
    virtual ResizeResult process(const QString& sourcePath, const ResizeSettings& settings) const;

    // One output of `size`: draws the source at the target size and writes it where outputURL says (the
    // override folder in place of the output folder when given). Returns the written path.
    QString resize(const QString& sourcePath, const ImageSize& size, const ResizeSettings& settings,
                   const std::optional<QString>& overrideFolder = std::nullopt) const;
    virtual QString resize(const ResizeSource& source, const ImageSize& size, const ResizeSettings& settings,
                           const std::optional<QString>& overrideFolder) const;

    // The routes; each returns the files it wrote, in table order.
    virtual QStringList generateIOSAppIcon(const QString& sourcePath, const ResizeSettings& settings) const;
    virtual QStringList generateMacOSAppIcon(const QString& sourcePath, const ResizeSettings& settings) const;
    virtual QStringList generateAndroidAppIcon(const QString& sourcePath, const ResizeSettings& settings) const;
    virtual QStringList generateAndroidDrawables(const QString& sourcePath, const ResizeSettings& settings) const;
    // Image sets, responsive and custom sizes.
    virtual QStringList generateSet(const QString& sourcePath, const ResizeSettings& settings) const;

    // Encodes `image` as `format` (quality 0-100 for the lossy ones) and writes it to `path`, replacing a file
    // there atomically. Formats without alpha composite onto `background`, else white.
    virtual void writeImage(const QImage& image, const QString& path, ImageFormat format, double quality,
                            const std::optional<QColor>& background = std::nullopt) const;
    // Refuses a canvas that `format` cannot hold (WebP: at most 16,383 pixels a side; HEIC: at most 4,216 pixels
    // long when less than 32 wide) with the error writing it would give, so that such a size fails before
    // anything is decoded or drawn.
    static void refuseUnwritable(QSize canvas, ImageFormat format);
    // Where one size of a source is written (see the naming rules in the .cpp). Throws
    // CannotCreateOutputFolder when no folder can be had, InvalidSize when the name would leave the folder.
    virtual QString outputURL(const QString& sourcePath, const ImageSize& size, const ResizeSettings& settings,
                              const std::optional<QString>& overrideFolder) const;

    // The plan of a whole set: folder, target of each size, catalogue entries. Pure: touches no file.
    // Throws InvalidSize for an empty list of sizes and CannotCreateOutputFolder.
    static ResizePlan plan(const QString& sourcePath, const ResizeSettings& settings);

    static QString outputFolderName(ResizePreset preset, const QString& base);
    static bool isSVGFile(const QString& path);
    // The drawing rendered into a canvas of `target` pixels, placed by the mode (the whole drawing over the
    // placement rectangle). Throws CannotRenderSvg, with librsvg's reason once it has refused the drawing.
    static QImage renderSVG(SvgRasterizer& drawing, QSize target, ResizeMode mode,
                            const std::optional<QColor>& background);
    // What rendering a drawing of `naturalSize` points into a canvas of `target` and writing it holds at its peak:
    // librsvg's bitmap, the canvas and what encoding it takes (DecodeBudget::bytesFor the canvas).
    static qint64 drawingBytes(QSizeF naturalSize, QSize target, ResizeMode mode);
    static QImage drawResized(const QImage& image, QSize target, ResizeMode mode,
                              const std::optional<QColor>& background);

    static QString iosIconSizeString(const ImageSize& size);
    static QString iosIconScaleString(const ImageSize& size);
    static QString macIconSizeString(const ImageSize& size);
    static QString macIconFileName(const QString& sizeText, const QString& scaleText);

protected:
    // Draws every planned size into a private folder, then commits them into the set under the folder's lock.
    QStringList execute(const QString& sourcePath, const ResizePlan& plan) const;
    // Whether a photo of `pixels` (as stored) is drawn a row at a time rather than held whole (where its kind
    // allows): large ones, whose decoded pixels would dwarf everything else the job holds. Such a set goes
    // past resize(); its PNG and JPEG canvases that nothing transparent shows through go straight to their
    // encoders, past writeImage() too.
    virtual bool drawsInOnePass(QSize pixels) const;

private:
    const WebPCoder& m_webPCoder;
};

} // namespace kv
