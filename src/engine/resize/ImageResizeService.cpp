// SPDX-License-Identifier: MIT
#include "engine/resize/ImageResizeService.h"

#include "engine/CameraRaw.h"
#include "engine/Errors.h"
#include "engine/LargePictures.h"
#include "engine/OutputLocations.h"
#include "engine/OutputNames.h"
#include "engine/resize/FolderLock.h"
#include "engine/resize/ResizeGeometry.h"
#include "engine/resize/ResizeSource.h"
#include "engine/resize/StreamedResize.h"
#include "platform/Log.h"
#include "platform/JobTemporaryFolder.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <utility>

namespace kv {
namespace {

// The Custom preset takes the user's own list; every other preset takes its fixed list. plan() and
// process() refuse an empty result outright.
QList<ImageSize> sizesOf(const ResizeSettings& settings) {
    return settings.preset == ResizePreset::Custom ? settings.customSizes : presetSizes(settings.preset);
}

// An explicit, non-empty folder wins, then the default one. When neither exists the job fails as
// CannotCreateOutputFolder before any size is drawn.
QString resolvedOutputFolder(const ResizeSettings& settings) {
    if (settings.outputFolder && !settings.outputFolder->isEmpty())
        return *settings.outputFolder;
    if (const std::optional<QString> folder = defaultOutputFolder())
        return *folder;
    throw ResizeError(ResizeError::Case::CannotCreateOutputFolder);
}

// Icon and Android presets get a fixed suffix: base "logo" with IosAppIcon gives
// "logo-AppIcon.appiconset". The other three defer to outputFolderName. The return after the
// switch only covers a value outside the enumerators.
QString setFolderName(ResizePreset preset, const QString& base) {
    switch (preset) {
    case ResizePreset::IosAppIcon: return base + QStringLiteral("-AppIcon.appiconset");
    case ResizePreset::MacosAppIcon: return base + QStringLiteral("-MacAppIcon.appiconset");
    case ResizePreset::AndroidAppIcon: return base + QStringLiteral("-app-icon");
    case ResizePreset::AndroidDrawable: return base + QStringLiteral("-drawable");
    case ResizePreset::IosImageSet:
    case ResizePreset::WebResponsive:
    case ResizePreset::Custom: return ImageResizeService::outputFolderName(preset, base);
    }
    return base;
}

// This program's own errors carry a message meant to be shown. Any other std::exception falls back
// to what(), read as local 8-bit text.
QString errorText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->message();
    return QString::fromLocal8Bit(error.what());
}

// The file of one size inside its set, relative to the set folder; InvalidSize for a name or folder that
// could steer the path.
QString relativeTarget(ResizePreset preset, const ImageSize& size, const QString& base, const QString& extension) {
    // A refused name or folder throws InvalidSize. plan() catches it and turns it into the row's
    // refusal, so one bad size does not sink the set.
    if (!isSafePathComponent(size.name) || (size.folder && !isSafePathComponent(*size.folder)))
        throw ResizeError(ResizeError::Case::InvalidSize);
    // Custom with base "photo", size name "200" and extension "jpg" gives "photo_200.jpg".
    // IosImageSet and WebResponsive join base and name with no separator. Android rows dereference
    // size.folder, which plan() guarantees by skipping rows without one.
    switch (preset) {
    case ResizePreset::IosAppIcon: return size.name + QStringLiteral(".png");
    case ResizePreset::MacosAppIcon:
        // The scale is "2x" when the size name contains "@2x" and "1x" otherwise. The same test
        // sets the catalogue's scale.
        return ImageResizeService::macIconFileName(ImageResizeService::macIconSizeString(size),
                                                   size.name.contains(QLatin1String("@2x")) ? QStringLiteral("2x")
                                                                                            : QStringLiteral("1x"));
    case ResizePreset::AndroidAppIcon: return *size.folder + QStringLiteral("/ic_launcher.") + extension;
    case ResizePreset::AndroidDrawable: return *size.folder + QLatin1Char('/') + base + QLatin1Char('.') + extension;
    case ResizePreset::IosImageSet:
    case ResizePreset::WebResponsive: return base + size.name + QLatin1Char('.') + extension;
    case ResizePreset::Custom: return base + QLatin1Char('_') + size.name + QLatin1Char('.') + extension;
    }
    return {};
}

// plan() calls this only for the two icon presets. So the second branch serves only MacosAppIcon
// rows, with a mac idiom and no platform key.
QJsonObject catalogueEntry(ResizePreset preset, const ImageSize& size, const QString& fileName) {
    if (preset == ResizePreset::IosAppIcon) {
        return QJsonObject{{QStringLiteral("filename"), fileName},
                           {QStringLiteral("idiom"), QStringLiteral("universal")},
                           {QStringLiteral("platform"), QStringLiteral("ios")},
                           {QStringLiteral("size"), ImageResizeService::iosIconSizeString(size)},
                           {QStringLiteral("scale"), ImageResizeService::iosIconScaleString(size)}};
    }
    return QJsonObject{{QStringLiteral("filename"), fileName},
                       {QStringLiteral("idiom"), QStringLiteral("mac")},
                       {QStringLiteral("size"), ImageResizeService::macIconSizeString(size)},
                       {QStringLiteral("scale"),
                        size.name.contains(QLatin1String("@2x")) ? QStringLiteral("2x") : QStringLiteral("1x")}};
}

// The Contents.json body is the collected image entries plus an info block, serialized with
// indentation.
QByteArray catalogue(const QJsonArray& images) {
    const QJsonObject root{{QStringLiteral("images"), images},
                           {QStringLiteral("info"), QJsonObject{{QStringLiteral("author"), QStringLiteral("xcode")},
                                                                {QStringLiteral("version"), 1}}}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Remembers the first failure of a set so that a set that wrote nothing can fail with it.
class Failures {
public:
    explicit Failures(QString prefix) : m_prefix(std::move(prefix)) {}

    // Only logs; nothing is remembered. record() is the call that also keeps the failure for the
    // set's outcome.
    void report(const QString& name, const QString& message) {
        QString printable = name; // a typed-in name may hold line breaks; the log line stays one line
        for (QChar& c : printable) {
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char('?');
        }
        log::line(m_prefix + printable + QStringLiteral(": ") + message);
    }
    // This is called from inside catch handlers only, so current_exception() is the error being
    // handled. The first one is kept for rethrowFirst(). Each name is listed once, even when two
    // rows share a name or one name fails twice.
    void record(const QString& name, const std::exception& error) {
        report(name, errorText(error));
        if (!m_first)
            m_first = std::current_exception();
        if (!m_names.contains(name))
            m_names.append(name);
    }
    // This is true once any size failed. execute() then throws SizesNotMade even though some files
    // were committed.
    bool any() const { return !m_names.isEmpty(); }
    // The set was written in part: it fails, naming what is missing and carrying what was written.
    [[noreturn]] void throwMissing(const QStringList& written) const {
        // Names are joined in failure order: sizes "16" and "32" give "16, 32".
        throw ResizeError(ResizeError::Case::SizesNotMade, m_names.join(QStringLiteral(", ")), written);
    }
    // With nothing recorded this still throws, as InvalidSize. Every caller can therefore rely on
    // leaving here by an exception.
    [[noreturn]] void rethrowFirst() const {
        if (m_first)
            std::rethrow_exception(m_first);
        throw ResizeError(ResizeError::Case::InvalidSize);
    }

private:
    QString m_prefix;
    std::exception_ptr m_first;
    QStringList m_names;
};

// row points into the plan's rows, so the plan must outlive the list. file is the encoded file in
// the job's temporary folder, not the set's target.
struct Drawn {
    const ResizePlan::Row* row;
    QString file;
};

// Decodes the source whole and draws each size from it. Sizes that cannot be made fail first, from the
// source's header: when none is left, the picture is never decoded.
void drawWhole(const ImageResizeService& service, const QString& sourcePath, const ResizePlan& plan,
               const std::function<QSize(QSizeF)>& detailNeeded, const JobTemporaryFolder& work, QList<Drawn>& drawn,
               Failures& failures) {
    // This is the largest scale over all the preset's sizes. targetSize receives it for every row,
    // so each target is measured against the same reference.
    const double largest = largestScale(sizesOf(plan.settings));
    std::optional<ResizeSource> source;
    // A source that cannot be opened fails every row with the same error. That error is rethrown
    // at once, ending the job.
    try {
        source = ResizeSource::open(sourcePath);
    } catch (const ResizeError& error) {
        for (const ResizePlan::Row& row : plan.rows)
            failures.record(row.size.name, error);
        failures.rethrowFirst();
    }
    // A refused row fails as InvalidSize before any geometry is computed. A target that
    // refuseUnwritable rejects for the output format fails that row alone.
    const auto targetOf = [&](const ResizePlan::Row& row) {
        if (!row.refusal.isEmpty())
            throw ResizeError(ResizeError::Case::InvalidSize);
        const QSize target = targetSize(row.size, source->width, source->height, largest);
        ImageResizeService::refuseUnwritable(target, plan.settings.outputFormat);
        return target;
    };
    QList<qsizetype> makeable;
    // This first pass uses only the header sides. Failing rows are recorded now, and the indices
    // of the rest go into makeable.
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        try {
            targetOf(plan.rows[i]);
            makeable.append(i);
        } catch (const std::exception& error) {
            failures.record(plan.rows[i].size.name, error);
        }
    }
    if (makeable.isEmpty())
        return;
    // A drawing is parsed once for all its sizes, holding memory for the largest of them.
    qint64 drawingBytes = 0;
    if (source->isVector) {
        for (const qsizetype i : makeable)
            drawingBytes = std::max(drawingBytes, ImageResizeService::drawingBytes(source->vectorSize, targetOf(plan.rows[i]),
                                                                                   plan.settings.resizeMode));
    }
    // A decode failure is recorded for the makeable rows only; the others already failed. It
    // returns instead of throwing: execute() then finds nothing drawn and rethrows the first
    // failure, which may be an earlier header refusal.
    try {
        source->decode(detailNeeded, drawingBytes);
    } catch (const ResizeError& error) {
        for (const qsizetype i : makeable)
            failures.record(plan.rows[i].size.name, error);
        return;
    }

    // Rows of one pixel size come out byte for byte the same (the Android densities of a drawable, the 1x and
    // 2x icons of one pixel size): drawn and encoded once, the file is committed to each of their targets.
    std::map<std::pair<int, int>, QString> drawnBySize;
    for (const qsizetype i : makeable) {
        const ResizePlan::Row& row = plan.rows[i];
        try {
            const QSize target = targetOf(row); // from the decoded picture's own sides
            // Targets 48x48, 96x96 and 48x48 draw two files; the third row reuses the first one's
            // file. When resize throws, the entry stays empty, so a later row of that size tries
            // again.
            QString& file = drawnBySize[{target.width(), target.height()}];
            if (file.isEmpty())
                file = service.resize(*source, row.size, plan.settings, work.filePath(QString::number(i)));
            drawn.append({&row, file});
        } catch (const std::exception& error) {
            failures.record(row.size.name, error);
        }
    }
}

// Draws every size in one pass over the photo's rows; canvases gathered whole are encoded afterwards.
void drawStreamed(const ImageResizeService& service, StreamedSource& source, const QString& sourcePath,
                  const ResizePlan& plan, const JobTemporaryFolder& work, QList<Drawn>& drawn, Failures& failures) {
    // This is the same reference scale that drawWhole uses, taken before any row is read.
    const double largest = largestScale(sizesOf(plan.settings));
    // Rows of one pixel size share one canvas, as in the other way.
    std::vector<StreamedSource::Canvas> canvases;
    std::map<std::pair<int, int>, std::size_t> canvasBySize;
    std::vector<std::pair<const ResizePlan::Row*, std::size_t>> pending;
    // Each makeable row becomes a pending (row, canvas index) pair. Only the first row of a pixel
    // size creates a canvas. Its file lies in that row's work subfolder, and the folder is made
    // before drawing starts.
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        const ResizePlan::Row& row = plan.rows[i];
        try {
            if (!row.refusal.isEmpty())
                throw ResizeError(ResizeError::Case::InvalidSize);
            const QSize target = targetSize(row.size, source.fullSize().width(), source.fullSize().height(), largest);
            ImageResizeService::refuseUnwritable(target, plan.settings.outputFormat);
            // try_emplace stores canvases.size() only for a new size, which is the index the
            // push_back below gives it. For example, 48x48, 96x96 and 48x48 map to canvases 0, 1
            // and 0.
            const auto [at, added] = canvasBySize.try_emplace({target.width(), target.height()}, canvases.size());
            if (added) {
                const QString file = service.outputURL(sourcePath, row.size, plan.settings, work.filePath(QString::number(i)));
                SafeWrite::makeFolder(QFileInfo(file).absolutePath());
                canvases.push_back({target, file, nullptr, QImage()});
            }
            pending.emplace_back(&row, at->second);
        } catch (const std::exception& error) {
            failures.record(row.size.name, error);
        }
    }
    if (canvases.empty())
        return; // no size can be made: the photo's rows are never read
    // A failed pass fails every pending row with the same error, then rethrows the first recorded
    // failure. That differs from drawWhole's decode failure, which returns.
    try {
        source.draw(canvases, plan.settings.resizeMode, plan.settings.backgroundColor, plan.settings.outputFormat,
                    plan.settings.quality);
    } catch (const ResizeError& error) {
        for (const auto& [row, canvas] : pending)
            failures.record(row->size.name, error);
        failures.rethrowFirst();
    }
    // Only canvases still holding a gathered image are encoded here. A write error is stored on
    // its canvas. The image is dropped after each write, so the gathered canvases free their
    // memory one by one.
    for (StreamedSource::Canvas& canvas : canvases) {
        if (canvas.error || canvas.gathered.isNull())
            continue;
        try {
            service.writeImage(canvas.gathered, canvas.file, plan.settings.outputFormat, plan.settings.quality,
                               plan.settings.backgroundColor);
        } catch (const std::exception&) {
            canvas.error = std::current_exception();
        }
        canvas.gathered = QImage();
    }
    // Each pending row takes its canvas's outcome. A stored error is rethrown into a handler so
    // that record() can capture it as the current exception along with its message.
    for (const auto& [row, canvas] : pending) {
        if (!canvases[canvas].error) {
            drawn.append({row, canvases[canvas].file});
            continue;
        }
        try {
            std::rethrow_exception(canvases[canvas].error);
        } catch (const std::exception& error) {
            failures.record(row->size.name, error);
        }
    }
}

} // namespace

ImageResizeService::ImageResizeService(const WebPCoder& webPCoder) : m_webPCoder(webPCoder) {}

// The whole set's layout is settled here without reading the image: folder, per-row targets,
// catalogue entries, refusals and failure wording. execute() only follows it.
ResizePlan ImageResizeService::plan(const QString& sourcePath, const ResizeSettings& settings) {
    const QList<ImageSize> sizes = sizesOf(settings);
    if (sizes.isEmpty())
        throw ResizeError(ResizeError::Case::InvalidSize);
    const QString output = resolvedOutputFolder(settings);
    const QString base = baseName(sourcePath);
    const ResizePreset preset = settings.preset;
    const bool iconSet = preset == ResizePreset::IosAppIcon || preset == ResizePreset::MacosAppIcon;

    ResizePlan plan;
    plan.settings = settings;
    if (iconSet) // asset catalogues hold PNG files only, whatever format was chosen
        plan.settings.outputFormat = ImageFormat::Png;
    // This is only the first candidate folder. execute() may commit to a numbered sibling instead,
    // and it rebases every row's target onto that sibling.
    plan.folder = pathInside(output, setFolderName(preset, base));
    plan.outputFolder = output;
    plan.baseName = base;
    plan.writesCatalogue = iconSet;
    // The wording depends on the preset: the three free-form sets report "Failed to resize to",
    // while icon and Android sets report "Failed to generate".
    plan.failurePrefix =
        preset == ResizePreset::IosImageSet || preset == ResizePreset::WebResponsive || preset == ResizePreset::Custom
            ? QStringLiteral("Failed to resize to ")
            : QStringLiteral("Failed to generate ");
    const QString extension = fileExtension(plan.settings.outputFormat);
    const bool android = preset == ResizePreset::AndroidAppIcon || preset == ResizePreset::AndroidDrawable;
    for (const ImageSize& size : sizes) {
        if (android && !size.folder)
            continue; // density rows only
        ResizePlan::Row row;
        row.size = size;
        // A row whose path is refused stays in the plan with an empty target and its message.
        // execute() then reports it by name rather than the whole plan failing.
        try {
            row.target = pathInside(plan.folder, relativeTarget(preset, size, base, extension));
            if (iconSet)
                row.catalogueEntry = catalogueEntry(preset, size, QFileInfo(row.target).fileName());
        } catch (const ResizeError& error) {
            row.target.clear();
            row.refusal = error.message();
        }
        plan.rows.append(row);
    }
    return plan;
}

QStringList ImageResizeService::execute(const QString& sourcePath, const ResizePlan& plan) const {
    refuseCameraRaw<ResizeError>(sourcePath); // before a JPEG or PNG under a raw name is streamed
    Failures failures(plan.failurePrefix);
    // A large photo is decoded no larger than twice the largest drawing needs (JPEG's reduced decoding): the
    // resampler still gets at least two source pixels per output pixel.
    const auto detailNeeded = [&plan](QSizeF sourceSize) {
        const double largest = largestScale(sizesOf(plan.settings));
        QSize needed(1, 1);
        for (const ResizePlan::Row& row : plan.rows) {
            if (!row.refusal.isEmpty())
                continue;
            try {
                // Each usable row widens the request to twice its placement rectangle. A rectangle
                // of 100.4 by 50 asks for 201 by 100, and the largest over all rows wins. The
                // request starts at 1x1, so it is never empty.
                const QSize target = targetSize(row.size, sourceSize.width(), sourceSize.height(), largest);
                refuseUnwritable(target, plan.settings.outputFormat);
                const QRectF rect = placementRect(sourceSize.width(), sourceSize.height(), target.width(),
                                                  target.height(), plan.settings.resizeMode);
                // Each side is capped at 65536 whatever the rectangle, so a huge target cannot
                // demand an unbounded decode.
                const auto side = [](double length) { return int(std::min(std::ceil(length * 2), 65536.0)); };
                needed = needed.expandedTo(QSize(side(rect.width()), side(rect.height())));
            } catch (const ResizeError&) {
                // a size that cannot be made needs no pixels
            }
        }
        return needed;
    };
    // Draw every size into a folder of this job's own, one subfolder per row so equal names cannot collide.
    const JobTemporaryFolder work(QStringLiteral("resize"));
    QList<Drawn> drawn;
    // open() returns nothing when the source is not to be drawn in one pass, judged with
    // drawsInOnePass. The whole decode then takes over.
    std::optional<StreamedSource> streamed =
        StreamedSource::open(sourcePath, detailNeeded, [this](QSize pixels) { return drawsInOnePass(pixels); });
    if (streamed)
        drawStreamed(*this, *streamed, sourcePath, plan, work, drawn, failures);
    else
        drawWhole(*this, sourcePath, plan, detailNeeded, work, drawn, failures);
    // With nothing drawn, the first failure is rethrown before any set folder is claimed or noted.
    if (drawn.isEmpty())
        failures.rethrowFirst();

    // A set folder of this job's own; committed under its lock, so another job writing it waits for the set.
    const QString folder = claimOutputFolder(
        [&plan](int n) {
            // Candidate 1 is the planned folder. Later ones add a number to the base: n = 2 with
            // base "logo" and IosAppIcon gives "logo 2-AppIcon.appiconset".
            return n == 1 ? plan.folder
                          : pathInside(plan.outputFolder,
                                       setFolderName(plan.settings.preset, plan.baseName + QStringLiteral(" %1").arg(n)));
        },
        plan.settings.previousOutput, [&plan](const QString& candidate) {
            // Each candidate the callback reports is noted with false. The folder finally chosen
            // is then noted with true.
            if (plan.settings.setFolderNote)
                plan.settings.setFolderNote(candidate, false);
        });
    if (plan.settings.setFolderNote)
        plan.settings.setFolderNote(folder, true);
    // The lock is taken only after every size is drawn, so encoding never holds it. It lasts until
    // return or throw, covering the commits and Contents.json.
    const FolderLock lock(folder);
    const SafeWrite writer;
    QStringList written;
    QJsonArray images;
    for (const Drawn& item : drawn) {
        // The row's path below plan.folder is moved under the claimed folder:
        // ".../logo-drawable/sub/logo.png" becomes ".../logo 2-drawable/sub/logo.png" when "logo
        // 2-drawable" was claimed.
        const QString target = folder + item.row->target.mid(plan.folder.size());
        SafeWrite::makeFolder(QFileInfo(target).absolutePath());
        try {
            // A commit failure is recorded and the row is skipped. Its file then appears neither
            // in the written list nor in the catalogue.
            writer.commitReplacing(item.file, target);
        } catch (const std::exception& error) {
            failures.record(item.row->size.name, error);
            continue;
        }
        // Rows with the same name resolve to the same target; that path is listed once.
        if (!written.contains(target))
            written.append(target);
        if (plan.writesCatalogue)
            images.append(item.row->catalogueEntry);
    }
    // When no file was committed, the first failure is rethrown as it is, not as SizesNotMade.
    if (written.isEmpty())
        failures.rethrowFirst();
    // Contents.json is written after the images and lists only those that were committed.
    if (plan.writesCatalogue)
        writer.writeReplacing(QDir(folder).filePath(QStringLiteral("Contents.json")), catalogue(images));
    // A partial set still fails, carrying the paths already written. Those files stay on disk.
    if (failures.any())
        failures.throwMissing(written);
    return written;
}

// The test for one-pass drawing is the same worksRowByRow check, applied to the source's pixel
// size.
bool ImageResizeService::drawsInOnePass(QSize pixels) const {
    return worksRowByRow(pixels);
}

// Each preset goes through plan() and execute(). Every failure leaves as an exception, so a
// returned result always has success set to true.
ResizeResult ImageResizeService::process(const QString& sourcePath, const ResizeSettings& settings) const {
    if (sizesOf(settings).isEmpty())
        throw ResizeError(ResizeError::Case::InvalidSize);
    QStringList paths;
    switch (settings.preset) {
    case ResizePreset::IosAppIcon: paths = generateIOSAppIcon(sourcePath, settings); break;
    case ResizePreset::MacosAppIcon: paths = generateMacOSAppIcon(sourcePath, settings); break;
    case ResizePreset::AndroidAppIcon: paths = generateAndroidAppIcon(sourcePath, settings); break;
    case ResizePreset::AndroidDrawable: paths = generateAndroidDrawables(sourcePath, settings); break;
    case ResizePreset::IosImageSet:
    case ResizePreset::WebResponsive:
    case ResizePreset::Custom: paths = generateSet(sourcePath, settings); break;
    }
    ResizeResult result;
    result.success = true;
    result.outputPaths = paths;
    return result;
}

namespace {

// settings is taken by value, so the caller's settings keep their own preset.
ResizeSettings withPreset(ResizeSettings settings, ResizePreset preset) {
    settings.preset = preset;
    return settings;
}

} // namespace

QStringList ImageResizeService::generateIOSAppIcon(const QString& sourcePath, const ResizeSettings& settings) const {
    return execute(sourcePath, plan(sourcePath, withPreset(settings, ResizePreset::IosAppIcon)));
}

QStringList ImageResizeService::generateMacOSAppIcon(const QString& sourcePath, const ResizeSettings& settings) const {
    return execute(sourcePath, plan(sourcePath, withPreset(settings, ResizePreset::MacosAppIcon)));
}

QStringList ImageResizeService::generateAndroidAppIcon(const QString& sourcePath,
                                                       const ResizeSettings& settings) const {
    return execute(sourcePath, plan(sourcePath, withPreset(settings, ResizePreset::AndroidAppIcon)));
}

QStringList ImageResizeService::generateAndroidDrawables(const QString& sourcePath,
                                                         const ResizeSettings& settings) const {
    return execute(sourcePath, plan(sourcePath, withPreset(settings, ResizePreset::AndroidDrawable)));
}

QStringList ImageResizeService::generateSet(const QString& sourcePath, const ResizeSettings& settings) const {
    return execute(sourcePath, plan(sourcePath, settings));
}

// This opens and decodes the source for this one size, with an empty detail callback. A drawing's
// memory budget is that of this target alone.
QString ImageResizeService::resize(const QString& sourcePath, const ImageSize& size, const ResizeSettings& settings,
                                   const std::optional<QString>& overrideFolder) const {
    ResizeSource source = ResizeSource::open(sourcePath);
    const QSize target = targetSize(size, source.width, source.height, largestScale(sizesOf(settings)));
    source.decode({}, source.isVector ? drawingBytes(source.vectorSize, target, settings.resizeMode) : 0);
    return resize(source, size, settings, overrideFolder);
}

QString ImageResizeService::resize(const ResizeSource& source, const ImageSize& size, const ResizeSettings& settings,
                                   const std::optional<QString>& overrideFolder) const {
    if (source.isVector && !source.drawing)
        throw ResizeError(ResizeError::Case::CannotRenderSvg); // opened but never parsed: decode() comes first
    // The target is recomputed from the source's own sides with the same reference scale used when
    // it was decoded.
    const QSize target = targetSize(size, source.width, source.height, largestScale(sizesOf(settings)));
    const QString path = outputURL(source.path, size, settings, overrideFolder);
    // A drawing is rendered straight at the target; a raster is resampled from its decoded pixels.
    // Both are placed by the resize mode over the background colour.
    const QImage canvas =
        source.isVector
            ? renderSVG(*source.drawing, target, settings.resizeMode, settings.backgroundColor)
            : drawResized(source.pixels, target, settings.resizeMode, settings.backgroundColor);
    SafeWrite::makeFolder(QFileInfo(path).absolutePath());
    writeImage(canvas, path, settings.outputFormat, settings.quality, settings.backgroundColor);
    return path;
}

} // namespace kv
