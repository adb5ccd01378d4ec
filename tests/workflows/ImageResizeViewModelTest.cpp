// SPDX-License-Identifier: MIT
#include "workflows/ImageResizeViewModel.h"
#include "WorkflowTestSupport.h"
#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kv::FileItem;
using kv::ImageFormat;
using kv::ImageResizeViewModel;
using kv::ImageSize;
using kv::ProcessingStatus;
using kv::ResizeMode;
using kv::ResizePreset;
using namespace kv::test;
using Kind = ProcessingStatus::Kind;

namespace {

// Builds an ImageSize with only the given fields set. Width is required as an argument, though it
// may be nullopt. The id is left as ImageSize gives it.
ImageSize sized(const QString& name, std::optional<std::int64_t> width, std::optional<std::int64_t> height = {},
                std::optional<double> scale = {}, std::optional<QString> folder = {}) {
    ImageSize size;
    size.name = name;
    size.width = width;
    size.height = height;
    size.scale = scale;
    size.folder = folder;
    return size;
}

// Sizes compared without their ids, which are new at every load.
QList<ImageSize> withoutIds(QList<ImageSize> sizes) {
    // Clearing the ids lets lists from separate loads or presets compare equal on their other
    // fields.
    for (ImageSize& size : sizes)
        size.id = QUuid();
    return sizes;
}

// Whether the store still holds exactly the text or number that was planted under `key` (NaN included).
bool stillHolds(const kv::MemoryPreferences& store, const QString& key, const QVariant& planted) {
    // A planted string is compared as text.
    if (planted.typeId() == QMetaType::QString)
        return store.stringValue(key) == planted.toString();
    // Any other planted value is compared as a number. NaN never equals itself, so NaN matches
    // only when both sides are NaN.
    const std::optional<double> now = store.doubleValue(key);
    const double was = planted.toDouble();
    return now && (std::isnan(was) ? std::isnan(*now) : *now == was);
}

// Fixture pairing the resize view model with GatedResizeService, sharing the same helpers as the
// converter tests.
class ImageResizeViewModelTest : public WorkflowModelTest<ImageResizeViewModel, GatedResizeService> {
protected:
    // Stored text under key, read from the fixture's shared preferences.
    std::optional<QString> storedText(const char* key) const { return preferences.stringValue(key); }
};

// A model on empty preferences reports the defaults. Unlike the converter, it writes nothing, not
// even the quality.
TEST_F(ImageResizeViewModelTest, FirstStartUsesTheDefaults) {
    auto model = makeModel();
    EXPECT_EQ(model->selectedPreset(), ResizePreset::IosAppIcon);
    EXPECT_EQ(model->outputFormat(), ImageFormat::Png);
    EXPECT_EQ(model->quality(), 90);
    EXPECT_EQ(model->resizeMode(), ResizeMode::Fill);
    EXPECT_EQ(model->outputFolder(), std::nullopt);
    EXPECT_EQ(model->backgroundColor(), std::nullopt);
    EXPECT_TRUE(model->customSizes().isEmpty());
    // With the default preset and no custom sizes, the preview lists the iOS app icon preset's
    // sizes.
    EXPECT_EQ(withoutIds(model->previewSizes()), withoutIds(kv::presetSizes(ResizePreset::IosAppIcon)));
    EXPECT_FALSE(model->previewSizes().isEmpty());
    EXPECT_EQ(model->batchProgress(), 0);
    // Nothing was chosen, so nothing is written.
    for (const char* key : {ImageResizeViewModel::selectedPresetKey, ImageResizeViewModel::outputFormatKey,
                            ImageResizeViewModel::qualityKey, ImageResizeViewModel::resizeModeKey,
                            ImageResizeViewModel::customSizesKey, ImageResizeViewModel::filesListKey})
        EXPECT_FALSE(preferences.contains(key)) << key;
}

TEST_F(ImageResizeViewModelTest, StoredQualityReadsWithinTheScaleAndOnlyATakenOneIsStoredAgain) {
    // Each case marks whether its stored value is taken. A taken value is written back as it
    // reads. An untaken one is left exactly as planted, NaN included. With nothing planted,
    // nothing is written.
    for (const StoredQualityCase& c : storedQualityCases(90)) {
        kv::MemoryPreferences fresh;
        if (c.stored)
            fresh.setRaw(ImageResizeViewModel::qualityKey, *c.stored);
        ImageResizeViewModel model(fresh, service);
        EXPECT_EQ(model.quality(), c.expected) << describe(c.stored);
        // A value that is not taken is left exactly as it was; a taken one is stored again as it reads.
        if (c.taken)
            EXPECT_EQ(fresh.doubleValue(ImageResizeViewModel::qualityKey), c.expected) << describe(c.stored);
        else if (c.stored)
            EXPECT_TRUE(stillHolds(fresh, ImageResizeViewModel::qualityKey, *c.stored)) << describe(c.stored);
        else
            EXPECT_FALSE(fresh.contains(ImageResizeViewModel::qualityKey));
    }
}

// A stored format is used only if the preset can write it: the iOS app icon only PNG, custom WebP,
// the iOS image set JPEG but not WebP, Android icons WebP but not JPEG, web responsive not TIFF.
// Preset and format spellings must match exactly, so Custom falls back to the iOS app icon preset
// and webp falls back to PNG.
TEST_F(ImageResizeViewModelTest, StoredFormatIsUsedOnlyWhereThePresetAllowsIt) {
    const struct {
        std::optional<QString> preset;
        std::optional<QString> format;
        ResizePreset expectedPreset;
        ImageFormat expectedFormat;
    } cases[] = {
        {QStringLiteral("ios_app_icon"), QStringLiteral("WebP"), ResizePreset::IosAppIcon, ImageFormat::Png},
        {QStringLiteral("custom"), QStringLiteral("WebP"), ResizePreset::Custom, ImageFormat::WebP},
        {QStringLiteral("ios_image_set"), QStringLiteral("JPEG"), ResizePreset::IosImageSet, ImageFormat::Jpeg},
        {QStringLiteral("ios_image_set"), QStringLiteral("WebP"), ResizePreset::IosImageSet, ImageFormat::Png},
        {QStringLiteral("android_app_icon"), QStringLiteral("WebP"), ResizePreset::AndroidAppIcon, ImageFormat::WebP},
        {QStringLiteral("android_app_icon"), QStringLiteral("JPEG"), ResizePreset::AndroidAppIcon, ImageFormat::Png},
        {QStringLiteral("web_responsive"), QStringLiteral("TIFF"), ResizePreset::WebResponsive, ImageFormat::Png},
        {QStringLiteral("custom"), QStringLiteral("webp"), ResizePreset::Custom, ImageFormat::Png},
        {QStringLiteral("Custom"), QStringLiteral("JPEG"), ResizePreset::IosAppIcon, ImageFormat::Png},
        {std::nullopt, QStringLiteral("JPEG"), ResizePreset::IosAppIcon, ImageFormat::Png},
    };
    for (const auto& c : cases) {
        // The case label joins the preset and format, with a dash for whichever is absent.
        const std::string label = c.preset.value_or("-").toStdString() + " " + c.format.value_or("-").toStdString();
        kv::MemoryPreferences fresh;
        if (c.preset)
            fresh.setString(ImageResizeViewModel::selectedPresetKey, *c.preset);
        if (c.format)
            fresh.setString(ImageResizeViewModel::outputFormatKey, *c.format);
        ImageResizeViewModel model(fresh, service);
        EXPECT_EQ(model.selectedPreset(), c.expectedPreset) << label;
        EXPECT_EQ(model.outputFormat(), c.expectedFormat) << label;
        EXPECT_EQ(model.currentSettings().outputFormat, c.expectedFormat) << label;
        // What the user stored is never overwritten by a format they did not choose.
        EXPECT_EQ(fresh.stringValue(ImageResizeViewModel::outputFormatKey), c.format) << label;
    }
}

// The stored format records the user's choice and survives presets that cannot write it. Under
// such a preset the model shows PNG and emits one outputFormatChanged, and it returns to the
// choice under a preset that allows it.
TEST_F(ImageResizeViewModelTest, PresetChangeKeepsTheFormatAllowedAndRemembersTheChoice) {
    auto model = makeModel();
    model->setSelectedPreset(ResizePreset::Custom);
    // setOutputFormat returns whether the current preset accepted the format; Custom accepts WebP.
    ASSERT_TRUE(model->setOutputFormat(ImageFormat::WebP));
    EXPECT_EQ(storedText(ImageResizeViewModel::outputFormatKey), QStringLiteral("WebP"));

    QSignalSpy formatChanged(model.get(), &ImageResizeViewModel::outputFormatChanged);
    model->setSelectedPreset(ResizePreset::IosImageSet);
    EXPECT_EQ(model->outputFormat(), ImageFormat::Png);
    EXPECT_EQ(formatChanged.size(), 1);
    EXPECT_EQ(storedText(ImageResizeViewModel::selectedPresetKey), QStringLiteral("ios_image_set"));
    EXPECT_EQ(storedText(ImageResizeViewModel::outputFormatKey), QStringLiteral("WebP"));
    EXPECT_EQ(withoutIds(model->previewSizes()), withoutIds(kv::presetSizes(ResizePreset::IosImageSet)));

    // A preset that can write the choice brings it back.
    model->setSelectedPreset(ResizePreset::AndroidDrawable);
    EXPECT_EQ(model->outputFormat(), ImageFormat::WebP);

    // A format the preset cannot write is refused.
    model->setSelectedPreset(ResizePreset::MacosAppIcon);
    // A refused format returns false and changes neither the shown format nor the stored choice.
    EXPECT_FALSE(model->setOutputFormat(ImageFormat::Jpeg));
    EXPECT_EQ(model->outputFormat(), ImageFormat::Png);
    EXPECT_EQ(storedText(ImageResizeViewModel::outputFormatKey), QStringLiteral("WebP"));

    // The next model starts where this one ended.
    auto next = makeModel();
    EXPECT_EQ(next->selectedPreset(), ResizePreset::MacosAppIcon);
    EXPECT_EQ(next->outputFormat(), ImageFormat::Png);
    // WebResponsive can write WebP, so the new model brings back the choice stored by the first.
    next->setSelectedPreset(ResizePreset::WebResponsive);
    EXPECT_EQ(next->outputFormat(), ImageFormat::WebP);
}

// The mode comes from the mode key when it names a known mode, in any case: Fit reads as fit and
// is rewritten in lowercase. An unknown name reads as fill but stays stored. Without a mode key, a
// boolean older value maps true to fit and false to stretch and is copied under the mode key. A
// non-boolean older value writes nothing.
TEST_F(ImageResizeViewModelTest, ModeComesFromTheModeKeyElseFromTheOlderAspectRatioKey) {
    const struct {
        std::optional<QVariant> mode;
        std::optional<QVariant> preserve;
        ResizeMode expected;
        std::optional<QString> storedMode; // under the mode key afterwards
    } cases[] = {
        {std::nullopt, std::nullopt, ResizeMode::Fill, std::nullopt},
        {std::nullopt, QVariant(true), ResizeMode::Fit, QStringLiteral("fit")},
        {std::nullopt, QVariant(false), ResizeMode::Stretch, QStringLiteral("stretch")},
        {QVariant(QStringLiteral("fill")), QVariant(false), ResizeMode::Fill, QStringLiteral("fill")},
        {QVariant(QStringLiteral("stretch")), QVariant(true), ResizeMode::Stretch, QStringLiteral("stretch")},
        {QVariant(QStringLiteral("Fit")), QVariant(true), ResizeMode::Fit, QStringLiteral("fit")},
        {QVariant(QStringLiteral("bogus")), std::nullopt, ResizeMode::Fill, QStringLiteral("bogus")},
        {std::nullopt, QVariant(QStringLiteral("maybe")), ResizeMode::Fill, std::nullopt},
    };
    for (const auto& c : cases) {
        // The case label joins the planted mode and older value, with a dash for whichever is
        // absent.
        const std::string label = (c.mode ? c.mode->toString().toStdString() : "-") + " "
                                  + (c.preserve ? c.preserve->toString().toStdString() : "-");
        kv::MemoryPreferences fresh;
        if (c.mode)
            fresh.setRaw(ImageResizeViewModel::resizeModeKey, *c.mode);
        if (c.preserve)
            fresh.setRaw(ImageResizeViewModel::preserveAspectRatioKey, *c.preserve);
        ImageResizeViewModel model(fresh, service);
        EXPECT_EQ(model.resizeMode(), c.expected) << label;
        EXPECT_EQ(fresh.stringValue(ImageResizeViewModel::resizeModeKey), c.storedMode) << label;
        // The older key is only read.
        EXPECT_EQ(fresh.contains(ImageResizeViewModel::preserveAspectRatioKey), c.preserve.has_value()) << label;
    }
}

// Each added custom size emits previewSizesChanged once and is stored at once. The JSON holds only
// the fields a size sets, never its id, and every load assigns fresh ids.
TEST_F(ImageResizeViewModelTest, CustomSizesRoundTrip) {
    const QList<ImageSize> sizes{
        sized("hero", 1200, 800, 2.0, QStringLiteral("large")),
        sized("thumb", 150),
        sized("tall", std::nullopt, 640),
        sized("retina", std::nullopt, std::nullopt, 3.0),
    };
    {
        auto model = makeModel();
        model->setSelectedPreset(ResizePreset::Custom);
        QSignalSpy previews(model.get(), &ImageResizeViewModel::previewSizesChanged);
        for (const ImageSize& size : sizes)
            ASSERT_TRUE(model->addCustomSize(size));
        EXPECT_EQ(previews.size(), sizes.size());
        EXPECT_EQ(model->previewSizes(), sizes);
        EXPECT_EQ(model->currentSettings().customSizes, sizes);
    }
    const QJsonArray array =
        QJsonDocument::fromJson(preferences.bytesValue(ImageResizeViewModel::customSizesKey).value_or("")).array();
    ASSERT_EQ(array.size(), 4);
    // Only the values a size has are written; its id is not.
    EXPECT_EQ(array[1].toObject().keys(), (QStringList{"name", "width"}));
    EXPECT_EQ(array[1].toObject().value("width").toInteger(), 150);
    EXPECT_EQ(array[0].toObject().keys(), (QStringList{"folder", "height", "name", "scale", "width"}));

    auto first = makeModel();
    auto second = makeModel();
    EXPECT_EQ(withoutIds(first->customSizes()), withoutIds(sizes));
    EXPECT_EQ(first->previewSizes(), first->customSizes());
    // Each load gives new ids.
    EXPECT_NE(first->customSizes()[0].id, sizes[0].id);
    EXPECT_NE(first->customSizes()[0].id, second->customSizes()[0].id);

    // Index 1 removes thumb. Indices 7 and -1 are out of range and change nothing, which the
    // reload below confirms.
    first->removeCustomSize(1);
    first->removeCustomSize(7);
    first->removeCustomSize(-1);
    EXPECT_EQ(withoutIds(makeModel()->customSizes()), withoutIds(QList<ImageSize>{sizes[0], sizes[2], sizes[3]}));
}

// Sizes that cannot be read are dropped; a side or scale beyond the engine's bound reads as that bound.
TEST_F(ImageResizeViewModelTest, StoredCustomSizesAreReadWithinTheBoundsOrDropped) {
    // Entries are dropped if they lack a string name, have a zero, negative, fractional or text
    // side, a zero or text scale, or a name or folder with a path part or control character.
    // Out-of-range values are capped instead: width 16385 reads as 16384 and scale 101 as 100.
    // Null fields read as absent.
    const QByteArray stored = R"([
        {"name": "ok", "width": 300},
        {"width": 10},
        {"name": 5, "width": 10},
        {"name": "zero", "width": 0},
        {"name": "huge", "width": 16385},
        {"name": "max", "width": 16384, "height": 1},
        {"name": "negative", "height": -1},
        {"name": "half", "width": 10.5},
        {"name": "text", "width": "300"},
        {"name": "noscale", "scale": 0},
        {"name": "bigscale", "scale": 101},
        {"name": "textscale", "scale": "2"},
        {"name": "fine", "scale": 100, "folder": "drawable-xxhdpi"},
        {"name": "a/b", "width": 10},
        {"name": "..", "width": 10},
        {"name": ".", "width": 10},
        {"name": "line\nbreak", "width": 10},
        {"name": "nul\u0000", "width": 10},
        {"name": "escape", "width": 10, "folder": ".."},
        {"name": "nulls", "width": null, "folder": null}
    ])";
    preferences.setBytes(ImageResizeViewModel::customSizesKey, stored);
    auto model = makeModel();
    QStringList names;
    for (const ImageSize& size : model->customSizes())
        names << size.name;
    EXPECT_EQ(names, (QStringList{"ok", "huge", "max", "bigscale", "fine", "nulls"}));
    // huge's width of 16385 is capped to 16384.
    EXPECT_EQ(model->customSizes()[1].width, 16384);
    EXPECT_EQ(model->customSizes()[3].scale, 100.0);
    EXPECT_EQ(model->customSizes()[4].scale, 100.0);
    EXPECT_EQ(model->customSizes()[4].folder, QStringLiteral("drawable-xxhdpi"));
    // A null width reads as no width, and the entry is kept.
    EXPECT_FALSE(model->customSizes()[5].width);
    // Stored again at once, as read and without the sizes left out.
    const QJsonArray rewritten =
        QJsonDocument::fromJson(preferences.bytesValue(ImageResizeViewModel::customSizesKey).value_or("")).array();
    // The reread list of six replaces the stored bytes at once, with the capped values.
    ASSERT_EQ(rewritten.size(), 6);
    EXPECT_EQ(rewritten[1].toObject().value("width").toInteger(), 16384);
}

// Input unreadable as a whole empties the list but leaves the stored bytes untouched: not JSON, an
// object, a string, or an array with a non-object element. A single bad element rejects the whole
// array, whereas bad objects are dropped one by one.
TEST_F(ImageResizeViewModelTest, UnreadableCustomSizesChangeNothing) {
    const QByteArray cases[] = {"not json", R"({"name": "x"})", R"([{"name": "x"}, 3])", R"("text")"};
    for (const QByteArray& stored : cases) {
        kv::MemoryPreferences fresh;
        fresh.setBytes(ImageResizeViewModel::customSizesKey, stored);
        ImageResizeViewModel model(fresh, service);
        EXPECT_TRUE(model.customSizes().isEmpty()) << stored.toStdString();
        EXPECT_EQ(fresh.bytesValue(ImageResizeViewModel::customSizesKey), stored) << stored.toStdString();
    }
}

// addCustomSize refuses what the reader drops, but it does not cap: width 16385 is refused, as are
// a NaN or zero scale, a name with a path part or tab, and a folder with a slash. A space in the
// name is allowed, and 16384 and scale 100 sit within the bounds.
TEST_F(ImageResizeViewModelTest, UnusableCustomSizesAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ImageSize refused[] = {
        sized("zero", 0),
        sized("wide", 16385),
        sized("low", 10, -4),
        sized("nan", {}, {}, nan),
        sized("scale", {}, {}, 0),
        sized("../up", 10),
        sized("..", 10),
        sized("ok", 10, {}, {}, QStringLiteral("a/b")),
        sized(QStringLiteral("tab\there"), 10),
    };
    auto model = makeModel();
    for (const ImageSize& size : refused)
        EXPECT_FALSE(model->addCustomSize(size)) << size.name.toStdString();
    EXPECT_TRUE(model->customSizes().isEmpty());
    EXPECT_TRUE(model->addCustomSize(sized(QStringLiteral("with space"), 1, 16384, 100.0)));
}

// A job takes the settings of its start. Its outputSize sums the listed files that exist: 100 + 23
// = 123, with never-written.png adding nothing. The first listed path becomes the output path.
TEST_F(ImageResizeViewModelTest, JobSnapshotsTheSettingsAndSumsTheFilesItWrote) {
    const QString folder = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(dir.filePath("out/a-1.png"), QByteArray(100, 'x'));
    writeFile(dir.filePath("out/a-2.png"), QByteArray(23, 'x'));
    service->result.outputPaths =
        QStringList{dir.filePath("out/a-1.png"), dir.filePath("out/a-2.png"), dir.filePath("out/never-written.png")};
    auto model = makeModel();
    model->setSelectedPreset(ResizePreset::Custom);
    ASSERT_TRUE(model->addCustomSize(sized("one", 10)));
    ASSERT_TRUE(model->setOutputFormat(ImageFormat::Jpeg));
    model->setQuality(55);
    model->setResizeMode(ResizeMode::Stretch);
    model->setBackgroundColor(QColor(Qt::white));
    model->setOutputFolder(folder);
    model->addFiles({image("a.png")});
    ASSERT_TRUE(service->waitForCalls(1));
    QCoreApplication::processEvents(); // the start reaches the model
    EXPECT_EQ(model->files().at(0).status.kind(), Kind::Processing);
    model->setQuality(10); // too late for the running job
    finishJobs(*model, *service, 1);

    const auto call = service->calls().at(0);
    EXPECT_EQ(call.path, dir.filePath("a.png"));
    EXPECT_EQ(call.settings.preset, ResizePreset::Custom);
    EXPECT_EQ(call.settings.outputFormat, ImageFormat::Jpeg);
    EXPECT_EQ(call.settings.quality, 55);
    EXPECT_EQ(call.settings.resizeMode, ResizeMode::Stretch);
    EXPECT_EQ(call.settings.backgroundColor, QColor(Qt::white));
    EXPECT_EQ(call.settings.outputFolder, folder);
    EXPECT_EQ(withoutIds(call.settings.customSizes), withoutIds({sized("one", 10)}));

    const FileItem& item = model->files().at(0);
    EXPECT_EQ(item.status, ProcessingStatus::completed());
    EXPECT_EQ(item.outputPath, dir.filePath("out/a-1.png"));
    EXPECT_EQ(item.outputSize, 123);
    EXPECT_EQ(stored().at(0).outputSize, 123);
}

// A thrown InvalidSize gives the localized invalid-size text. A false success gives the
// unknown-error text, or the given error text. Success with no path list completes with no size;
// success with an empty list completes with size 0.
TEST_F(ImageResizeViewModelTest, JobOutcomesBecomeTheEntrysState) {
    kv::ResizeResult noList;
    kv::ResizeResult emptyList;
    emptyList.outputPaths = QStringList{};
    kv::ResizeResult unsuccessful;
    unsuccessful.success = false;
    kv::ResizeResult withMessage = unsuccessful;
    withMessage.error = QStringLiteral("folder is read-only");
    const struct {
        std::optional<kv::ResizeError::Case> thrown;
        kv::ResizeResult result;
        ProcessingStatus status;
        std::optional<qint64> outputSize;
    } cases[] = {
        {kv::ResizeError::Case::InvalidSize, {}, ProcessingStatus::failed(kv::L("resize_error_invalid_size")), {}},
        {std::nullopt, unsuccessful, ProcessingStatus::failed(kv::L("error_unknown")), {}},
        {std::nullopt, withMessage, ProcessingStatus::failed(QStringLiteral("folder is read-only")), {}},
        {std::nullopt, noList, ProcessingStatus::completed(), {}},
        {std::nullopt, emptyList, ProcessingStatus::completed(), 0},
    };
    for (const auto& c : cases) {
        auto gate = std::make_shared<GatedResizeService>();
        gate->throwCase = c.thrown;
        gate->result = c.result;
        kv::MemoryPreferences fresh;
        ImageResizeViewModel model(fresh, gate);
        model.addFiles({image("a.png")});
        finishJobs(model, *gate, 1);
        const FileItem& item = model.files().at(0);
        EXPECT_EQ(item.status, c.status) << item.status.errorMessage().toStdString();
        // No case lists a path, so no case may leave an output path.
        EXPECT_FALSE(item.outputPath);
        EXPECT_EQ(item.outputSize, c.outputSize);
    }
}

// A set made in part fails with the sizes it is missing, and keeps the files it wrote as its output (their sizes
// summed) in the list and in what is stored, as kvengine reports the same set.
TEST_F(ImageResizeViewModelTest, ASetMadeInPartFailsAndKeepsWhatItWrote) {
    // The two files the partial set wrote are 40 and 2 bytes long, so the entry's output size must
    // read 42.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
    writeFile(dir.filePath("out/a_small.png"), QByteArray(40, 'x'));
    writeFile(dir.filePath("out/a_medium.png"), QByteArray(2, 'x'));
    service->throwCase = kv::ResizeError::Case::SizesNotMade;
    service->throwDetail = QStringLiteral("huge");
    service->throwWritten = {dir.filePath("out/a_small.png"), dir.filePath("out/a_medium.png")};
    auto model = makeModel();
    model->addFiles({image("a.png")});
    finishJobs(*model, *service, 1);

    // The failure text is the localized sizes-not-made message filled with the missing size's
    // name.
    const QString message = kv::L("resize_error_sizes_not_made").arg(QStringLiteral("huge"));
    const FileItem& item = model->files().at(0);
    EXPECT_EQ(item.status, ProcessingStatus::failed(message));
    EXPECT_EQ(item.outputPath, dir.filePath("out/a_small.png"));
    EXPECT_EQ(item.outputSize, 42);
    EXPECT_EQ(stored().at(0).outputPath, dir.filePath("out/a_small.png"));
}

// Resize accepts PNG and HEIF but skips ICO, GIF and missing paths of any type. A path added twice
// is listed twice with distinct ids, and resize entries carry no source or target format.
TEST_F(ImageResizeViewModelTest, AddsTheResizeTypesAndSkipsTheRest) {
    writeFile(dir.filePath("photo.heif"), "heif bytes");
    writeFile(dir.filePath("icon.ico"), "ico bytes");
    writeFile(dir.filePath("anim.gif"), "GIF89a");
    auto model = makeModel();
    model->addFiles({image("a.png"), dir.filePath("photo.heif"), dir.filePath("icon.ico"), dir.filePath("anim.gif"),
                     dir.filePath("missing.tif"), dir.filePath("missing.png"), image("a.png")});
    QStringList names;
    for (const FileItem& item : model->files())
        names << item.name;
    // The same file added twice is listed twice, each with its own job.
    EXPECT_EQ(names, (QStringList{"a.png", "photo.heif", "a.png"}));
    EXPECT_NE(model->files()[0].id, model->files()[2].id);
    EXPECT_FALSE(model->files()[0].originalFormat);
    EXPECT_FALSE(model->files()[0].targetFormat);
    ASSERT_TRUE(service->waitForCalls(3));
    finishJobs(*model, *service, 3);
}

// A camera's raw photo is a TIFF inside, but its name says raw: it is not taken as a TIFF. Where the name says nothing
// (no extension, or one no one knows), the content decides.
TEST_F(ImageResizeViewModelTest, CameraRawNamesAreNotTakenAsTiffs) {
    auto model = makeModel();
    // tiffsNamed writes TIFF content under each name. As with the converter, only scan and
    // scan.scan are listed.
    model->addFiles(tiffsNamed(cameraRawNames + QStringList{"scan", "scan.scan"}));
    EXPECT_EQ(namesIn(*model), (QStringList{"scan", "scan.scan"}));
    ASSERT_TRUE(service->waitForCalls(2));
    finishJobs(*model, *service, 2);
}

// On restore, pending and processing entries both read as pending and get a job again. A completed
// entry is kept even though its output is missing, and the entry whose source is gone is dropped.
// The cleaned list of three is stored at once.
TEST_F(ImageResizeViewModelTest, RestoreRestartsEntriesThatWereCutShortAndStoresTheCleanedList) {
    FileItem pending = FileItem::forFile(image("pending.png"), 11);
    FileItem interrupted = FileItem::forFile(image("interrupted.png"), 11);
    interrupted.status = ProcessingStatus::processing(); // stored as pending
    FileItem completed = FileItem::forFile(image("done.png"), 11);
    completed.status = ProcessingStatus::completed();
    completed.outputPath = dir.filePath("deleted-output");
    FileItem gone = FileItem::forFile(dir.filePath("gone.png"), 11);
    storeList({pending, interrupted, completed, gone});

    auto model = makeModel();
    ASSERT_EQ(model->files().size(), 3);
    EXPECT_EQ(model->files()[0].status, ProcessingStatus::pending());
    EXPECT_EQ(model->files()[1].status, ProcessingStatus::pending());
    EXPECT_EQ(model->files()[2].status, ProcessingStatus::completed());
    EXPECT_EQ(stored().size(), 3);
    // No row claims work that nothing does: both waiting entries get their job again.
    ASSERT_TRUE(service->waitForCalls(2));
    QStringList called = service->calledNames();
    called.sort();
    EXPECT_EQ(called, (QStringList{"interrupted.png", "pending.png"}));
    finishJobs(*model, *service, 2);
    EXPECT_EQ(model->files()[0].status, ProcessingStatus::completed());
    EXPECT_EQ(model->files()[1].status, ProcessingStatus::completed());
    EXPECT_EQ(service->calls().size(), 2);

    // Pruning drops the completed entry whose output is gone.
    model->removeNonExistentFiles();
    EXPECT_EQ(model->files().size(), 2);
    EXPECT_EQ(stored().size(), 2);
}

// A job's result arriving after the list was cleared is dropped, so neither the list nor the store
// regains the entry.
TEST_F(ImageResizeViewModelTest, ClearingWhileAJobRunsDropsItsResult) {
    auto model = makeModel();
    model->addFiles({image("a.png")});
    ASSERT_TRUE(service->waitForCalls(1));
    model->clearFiles();
    finishJobs(*model, *service, 1);
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}

// A JSON array of numbers is not a list of entries, so the model starts empty and removes the key.
// Unreadable custom sizes, by contrast, are left in place.
TEST_F(ImageResizeViewModelTest, UnreadableStoredListIsRemoved) {
    preferences.setBytes(ImageResizeViewModel::filesListKey, "[1, 2]");
    auto model = makeModel();
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_FALSE(preferences.contains(ImageResizeViewModel::filesListKey));
}

} // namespace
