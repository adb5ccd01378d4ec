// SPDX-License-Identifier: MIT
#include "RenameModelSupport.h"
#include "support/ImageBytes.h"
#include "support/Patience.h"
#include "support/TestFiles.h"

#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PathBytes.h"

using namespace kv;
using namespace kv::test;
using Model = BatchRenameViewModel;

namespace {

class RenameModel : public ::testing::Test {
protected:
    void TearDown() override {
        m_service->openAll();
        jobPool().waitForDone();
        m_model.reset();
    }

    QString at(const QString& name) const { return m_dir.path() + '/' + name; }
    QUrl make(const QString& name, const QByteArray& content = {}) {
        const QString path = at(name);
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, content.isEmpty() ? name.toUtf8() : content);
        return QUrl::fromLocalFile(path);
    }
    Model& model() {
        if (!m_model)
            m_model = std::make_unique<Model>(m_preferences, m_service);
        return *m_model;
    }
    QList<FileItem> stored() { return StoredFileList(m_preferences, Model::filesListKey).read().items; }
    QStringList names() const {
        QStringList list;
        for (const FileItem& item : m_model->files())
            list << item.name;
        return list;
    }

    RawNamesTemporaryDir m_dir;
    MemoryPreferences m_preferences;
    std::shared_ptr<GatedRenameService> m_service = std::make_shared<GatedRenameService>();
    std::unique_ptr<Model> m_model;
};

} // namespace

// ---- Settings ---------------------------------------------------------------------------------------------------

TEST_F(RenameModel, FirstStartDefaults) {
    Model& m = model();
    EXPECT_EQ(m.pattern(), RenamePattern::Sequence);
    EXPECT_EQ(m.prefix(), "");
    EXPECT_EQ(m.suffix(), "");
    EXPECT_EQ(m.startNumber(), 1);
    EXPECT_EQ(m.padding(), 3);
    EXPECT_EQ(m.dateFormat(), DateFormat::YyyyMmDd);
    EXPECT_TRUE(m.keepExtension());
    EXPECT_EQ(m.templateString(), "{original_name}");
    EXPECT_FALSE(m.isLoadingMetadata());
    EXPECT_FALSE(m_preferences.contains(Model::renamePatternKey)); // nothing stored until something changes

    m.addFiles({make("photo.jpg"), make("b.png")});
    EXPECT_EQ(m.previewNames(), (QStringList{"001.jpg", "002.png"}));
    EXPECT_EQ(m.previewName(m.files()[1].id), "002.png");
    EXPECT_FALSE(m.previewName(QUuid::createUuid()));
    EXPECT_EQ(stored().size(), 2);
}

TEST_F(RenameModel, LoadingStoredSettings) {
    using Plant = std::function<void(MemoryPreferences&)>;
    using Check = std::function<void(const Model&, const MemoryPreferences&)>;
    struct Case {
        const char* what;
        Plant plant;
        Check check;
    };
    const Case cases[] = {
        {"legacy custom text pattern becomes sequence with the text as prefix",
         [](auto& p) {
             p.setString(Model::renamePatternKey, "custom_text");
             p.setString(Model::renameCustomTextKey, "IMG");
             p.setString(Model::renamePrefixKey, "older");
         },
         [](const Model& m, const auto& p) {
             EXPECT_EQ(m.pattern(), RenamePattern::Sequence);
             EXPECT_EQ(m.prefix(), "IMG");
             EXPECT_EQ(m.customText(), "IMG");
             EXPECT_EQ(p.stringValue(Model::renamePatternKey), "sequence");
             EXPECT_EQ(p.stringValue(Model::renamePrefixKey), "IMG");
         }},
        {"legacy pattern with empty custom text",
         [](auto& p) {
             p.setString(Model::renamePatternKey, "custom_text");
             p.setString(Model::renameCustomTextKey, "");
         },
         [](const Model& m, const auto& p) {
             EXPECT_EQ(m.pattern(), RenamePattern::Sequence);
             EXPECT_EQ(m.prefix(), "");
             EXPECT_EQ(p.stringValue(Model::renamePatternKey), "sequence");
         }},
        {"pattern in another letter case is ignored",
         [](auto& p) { p.setString(Model::renamePatternKey, "Date"); },
         [](const Model& m, const auto&) { EXPECT_EQ(m.pattern(), RenamePattern::Sequence); }},
        {"every value read back",
         [](auto& p) {
             p.setString(Model::renamePatternKey, "original_name");
             p.setString(Model::renamePrefixKey, "pre");
             p.setString(Model::renameSuffixKey, "suf");
             p.setInt(Model::renameStartNumberKey, 42);
             p.setInt(Model::renamePaddingKey, 5);
             p.setString(Model::renameCustomTextKey, "trip");
             p.setString(Model::renameDateFormatKey, "DD-MM-YYYY");
             p.setBool(Model::renameKeepExtensionKey, false);
             p.setString(Model::renameTemplateStringKey, "{index}");
         },
         [](const Model& m, const auto&) {
             EXPECT_EQ(m.pattern(), RenamePattern::OriginalName);
             EXPECT_EQ(m.prefix(), "pre");
             EXPECT_EQ(m.suffix(), "suf");
             EXPECT_EQ(m.startNumber(), 42);
             EXPECT_EQ(m.padding(), 5);
             EXPECT_EQ(m.customText(), "trip");
             EXPECT_EQ(m.dateFormat(), DateFormat::DdMmYyyy);
             EXPECT_FALSE(m.keepExtension());
             EXPECT_EQ(m.templateString(), "{index}");
         }},
        {"numbers beyond the steppers' ranges come back at their upper ends",
         [](auto& p) {
             p.setInt(Model::renamePaddingKey, 25);
             p.setInt(Model::renameStartNumberKey, 1'000'000'000'000LL);
         },
         [](const Model& m, const auto& p) {
             EXPECT_EQ(m.padding(), 10);
             EXPECT_EQ(m.startNumber(), 9999);
             EXPECT_EQ(p.intValue(Model::renamePaddingKey), 10);
             EXPECT_EQ(p.intValue(Model::renameStartNumberKey), 9999);
             EXPECT_FALSE(m.numberProblems().any());
         }},
        {"numbers at the steppers' upper ends stay",
         [](auto& p) {
             p.setInt(Model::renamePaddingKey, 10);
             p.setInt(Model::renameStartNumberKey, 9999);
         },
         [](const Model& m, const auto&) {
             EXPECT_EQ(m.padding(), 10);
             EXPECT_EQ(m.startNumber(), 9999);
         }},
        {"numbers not above zero keep the defaults",
         [](auto& p) {
             p.setInt(Model::renamePaddingKey, -4);
             p.setInt(Model::renameStartNumberKey, 0);
         },
         [](const Model& m, const auto&) {
             EXPECT_EQ(m.padding(), 3);
             EXPECT_EQ(m.startNumber(), 1);
         }},
        {"values of the wrong type are absent",
         [](auto& p) {
             p.setString(Model::renameStartNumberKey, "7");
             p.setInt(Model::renamePrefixKey, 7);
             p.setString(Model::renameDateFormatKey, "dd-mm-yyyy");
         },
         [](const Model& m, const auto&) {
             EXPECT_EQ(m.startNumber(), 1);
             EXPECT_EQ(m.prefix(), "");
             EXPECT_EQ(m.dateFormat(), DateFormat::YyyyMmDd);
         }},
        {"keep extension read from a number", [](auto& p) { p.setInt(Model::renameKeepExtensionKey, 0); },
         [](const Model& m, const auto&) { EXPECT_FALSE(m.keepExtension()); }},
        {"keep extension read from a text", [](auto& p) { p.setString(Model::renameKeepExtensionKey, "YES"); },
         [](const Model& m, const auto&) { EXPECT_TRUE(m.keepExtension()); }},
        {"an empty template stays empty", [](auto& p) { p.setString(Model::renameTemplateStringKey, ""); },
         [](const Model& m, const auto&) { EXPECT_EQ(m.templateString(), ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPreferences preferences;
        c.plant(preferences);
        const Model m(preferences, m_service);
        c.check(m, preferences);
    }
}

TEST_F(RenameModel, SettingsAreStoredAndRefreshThePreview) {
    Model& m = model();
    m.addFiles({make("a.jpg"), make("b.jpg")});
    QSignalSpy previews(&m, &Model::previewNamesChanged);

    m.setPrefix("x");
    EXPECT_EQ(m.previewNames(), (QStringList{"x_001.jpg", "x_002.jpg"}));
    EXPECT_EQ(m_preferences.stringValue(Model::renamePrefixKey), "x");
    m.setStartNumber(9999);
    EXPECT_EQ(m_preferences.intValue(Model::renameStartNumberKey), 9999);
    m.setPadding(1);
    EXPECT_EQ(m.previewNames(), (QStringList{"x_9999.jpg", "x_10000.jpg"}));
    m.setKeepExtension(false);
    EXPECT_EQ(m_preferences.boolValue(Model::renameKeepExtensionKey), false);
    m.setDateFormat(DateFormat::MmDdYyyy);
    m.setPattern(RenamePattern::Date);
    EXPECT_EQ(m_preferences.stringValue(Model::renameDateFormatKey), "MM-DD-YYYY");
    EXPECT_EQ(m_preferences.stringValue(Model::renamePatternKey), "date");
    EXPECT_EQ(m.previewNames(), (QStringList{"03-07-2025_a", "03-07-2025_b"}));
    EXPECT_GE(previews.count(), 4);

    // A new model reads back what was stored.
    const Model again(m_preferences, m_service);
    EXPECT_EQ(again.renameSettings().prefix, "x");
    EXPECT_EQ(again.pattern(), RenamePattern::Date);
    EXPECT_EQ(again.padding(), 1);
    EXPECT_FALSE(again.keepExtension());
}

// Numbers stored beyond the steppers' ranges (the store edited by hand, say) come back at their upper ends, so
// that a list restored with them gets its names; the same numbers typed in stay as typed.
TEST_F(RenameModel, StoredNumbersBeyondTheirRangesStillGiveNamesWhileTypedOnesStay) {
    model().addFiles({make("a.jpg"), make("b.jpg")});
    m_model.reset();
    m_preferences.setInt(Model::renamePaddingKey, 25);
    m_preferences.setInt(Model::renameStartNumberKey, 12000);
    Model& m = model();
    ASSERT_EQ(m.files().size(), 2);
    EXPECT_FALSE(m.numberProblems().any());
    EXPECT_EQ(m.previewNames(), (QStringList{"0000009999.jpg", "0000010000.jpg"}));

    m.setPadding(25);
    m.setStartNumber(12000);
    EXPECT_EQ(m.padding(), 25);
    EXPECT_EQ(m.startNumber(), 12000);
    EXPECT_EQ(m_preferences.intValue(Model::renamePaddingKey), 25);
    EXPECT_EQ(m_preferences.intValue(Model::renameStartNumberKey), 12000);
    EXPECT_FALSE(m.numberProblems().padding.isEmpty());
    EXPECT_FALSE(m.numberProblems().startNumber.isEmpty());
}

// A start number or padding out of range is kept as typed, but makes no names while the pattern uses it:
// the preview is empty (each row shows a dash) and Rename All renames nothing.
TEST_F(RenameModel, NumbersOutOfRangeMakeNoNamesWhileThePatternUsesThem) {
    Model& m = model();
    const QUrl a = make("a.jpg");
    m.addFiles({a, make("b.jpg")});
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        RenamePattern pattern;
        const char* customText;
        const char* templateString;
        std::int64_t start;
        std::int64_t padding;
        bool startWrong;
        bool paddingWrong;
        QStringList names = {}; // the preview, when the numbers are right and it is checked
    };
    const Case cases[] = {
        {RenamePattern::Sequence, "", "", 12000, 3, true, false},
        {RenamePattern::Sequence, "", "", 0, 3, true, false},
        {RenamePattern::Sequence, "", "", 5, 11, false, true},
        {RenamePattern::Sequence, "", "", -1, 0, true, true},
        {RenamePattern::Sequence, "", "", 9999, 10, false, false, {"0000009999.jpg", "0000010000.jpg"}},
        {RenamePattern::Sequence, "", "", max, 3, true, false},
        {RenamePattern::Sequence, "", "", max - 2 + 1, 3, true, false}, // the last of two files at the very end
        {RenamePattern::Sequence, "", "", min, 3, true, false},
        {RenamePattern::Sequence, "", "", 1, max, false, true},
        {RenamePattern::Sequence, "", "", 1, min, false, true},
        {RenamePattern::Sequence, "", "", 1, -5, false, true},
        {RenamePattern::Date, "", "", 12000, 3, false, false}, // no number without a custom text
        {RenamePattern::Date, "trip", "", 12000, 3, true, false},
        {RenamePattern::Date, "trip", "", max, max, true, true},
        {RenamePattern::OriginalName, "", "", 12000, 30, false, false, {"a.jpg", "b.jpg"}},
        {RenamePattern::OriginalName, "", "", max, max, false, false, {"a.jpg", "b.jpg"}},
        {RenamePattern::Template, "", "{original_name}", 12000, 3, false, false, {"a.jpg", "b.jpg"}},
        {RenamePattern::Template, "", "{original_name}", max, max, false, false, {"a.jpg", "b.jpg"}},
        {RenamePattern::Template, "", "{original_name}_{index}", 12000, 3, true, false},
        {RenamePattern::Template, "", "{original_name}_{index}", max, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.pattern)) + " " + c.customText + c.templateString + " " +
                     std::to_string(c.start) + "/" + std::to_string(c.padding));
        m.setPattern(c.pattern);
        m.setCustomText(QString::fromLatin1(c.customText));
        m.setTemplateString(QString::fromLatin1(c.templateString));
        m.setStartNumber(c.start);
        m.setPadding(c.padding);
        ASSERT_TRUE(kv::test::eventually([&m] { return !m.isLoadingMetadata(); }));
        EXPECT_EQ(m.startNumber(), c.start);
        EXPECT_EQ(m.padding(), c.padding);
        const Model::NumberProblems problems = m.numberProblems();
        EXPECT_EQ(problems.startNumber.isEmpty(), !c.startWrong);
        EXPECT_EQ(problems.padding.isEmpty(), !c.paddingWrong);
        EXPECT_EQ(m.previewNames().isEmpty(), c.startWrong || c.paddingWrong);
        if (!c.names.isEmpty()) {
            EXPECT_EQ(m.previewNames(), c.names);
        }
    }
    m.setPattern(RenamePattern::Sequence);
    m.setStartNumber(12000);
    m.setPadding(3);
    EXPECT_EQ(m.numberProblems().startNumber, kv::L("rename_invalid_start_number_hint"));
    EXPECT_FALSE(m.previewName(m.files().first().id));
    EXPECT_TRUE(m.renameAll().isFinished());
    EXPECT_TRUE(QFileInfo::exists(a.toLocalFile()));
    for (const FileItem& file : m.files())
        EXPECT_EQ(file.status.kind(), ProcessingStatus::Kind::Pending);
}

// ---- The list ---------------------------------------------------------------------------------------------------

TEST_F(RenameModel, AddingFiles) {
    Model& m = model();
    const QUrl photo = make("one/photo.jpg");
    m.addFiles({photo, QUrl::fromLocalFile(at("missing.jpg")), make("two/photo.jpg"), photo});
    EXPECT_EQ(names(), (QStringList{"photo.jpg", "photo.jpg", "photo.jpg"}));
    EXPECT_EQ(m.files()[0].size, QFileInfo(photo.toLocalFile()).size());
    EXPECT_EQ(m.files()[0].status, ProcessingStatus::pending());
    EXPECT_EQ(m.files()[0].sourceURLPath, photo.toLocalFile());
    EXPECT_NE(m.files()[0].id, m.files()[2].id);

    m.setPattern(RenamePattern::OriginalName);
    EXPECT_EQ(m.duplicateNames(), (QSet<QString>{"photo.jpg"}));
    m.setPattern(RenamePattern::Sequence);
    EXPECT_TRUE(m.duplicateNames().isEmpty());

    // Nothing readable: the list is still saved.
    m_preferences.remove(Model::filesListKey);
    m.addFiles({QUrl::fromLocalFile(at("nope"))});
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(RenameModel, RestoringTheStoredList) {
    FileItem present;
    present.name = "here.jpg";
    present.path = present.sourceURLPath = make("here.jpg").toLocalFile();
    present.status = ProcessingStatus::failed("earlier");
    FileItem gone;
    gone.name = "gone.jpg";
    gone.path = gone.sourceURLPath = at("gone.jpg");
    m_preferences.setBytes(Model::filesListKey, encodeFileList({gone, present}));

    Model& m = model();
    ASSERT_EQ(m.files().size(), 1);
    EXPECT_EQ(m.files()[0].id, present.id);
    EXPECT_EQ(m.files()[0].status, ProcessingStatus::failed("earlier"));
    EXPECT_EQ(m.previewNames(), (QStringList{"001.jpg"}));
    EXPECT_EQ(stored().size(), 2); // not rewritten until the next save

    // An unreadable stored list is dropped.
    m_preferences.setJournalBytes(Model::filesListKey, "[{\"id\": 3}]");
    const Model broken(m_preferences, m_service);
    EXPECT_TRUE(broken.files().isEmpty());
    EXPECT_TRUE(broken.previewNames().isEmpty());
    EXPECT_FALSE(m_preferences.journalBytes(Model::filesListKey));
}

TEST_F(RenameModel, ImageTest) {
    QImage pixels(4, 4, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    ASSERT_TRUE(pixels.save(at("camera"), "JPEG")); // no extension: typed by its content
    const struct {
        const char* name;
        const char* content; // nullptr: no file written there
        bool image;
    } cases[] = {{"a.jpg", "x", true},          {"b.HEIC", "x", true},        {"c.svg", "<svg/>", true},
                 {"anim.gif", "GIF89a", false}, {"notes.txt", "x", false},    {"camera", nullptr, true},
                 {"scan.TIF", nullptr, true},   {"gone.gif", nullptr, false}, {"README", nullptr, false},
                 // A camera's raw photo is no TIFF to the image tools, but its capture data names it all the same.
                 {"photo.dng", "II*\0", true}, {"DSC_0001.NEF", "x", true}};
    for (const auto& c : cases) {
        if (c.content)
            writeFile(at(c.name), c.content);
        EXPECT_EQ(Model::isImageFile(QUrl::fromLocalFile(at(c.name))), c.image) << c.name;
    }
}

TEST_F(RenameModel, Placeholders) {
    const auto all = Model::availablePlaceholders(true);
    ASSERT_EQ(all.size(), 12);
    EXPECT_EQ(all.front().placeholder, "{width}");
    EXPECT_EQ(all.back().placeholder, "{ext}");
    const auto plain = Model::availablePlaceholders(false);
    ASSERT_EQ(plain.size(), 7);
    EXPECT_EQ(plain.front().placeholder, "{creation_date}");
    EXPECT_EQ(plain.back().placeholder, "{ext}");
    EXPECT_EQ(Model::availablePlaceholders(0).size(), 12);
    EXPECT_EQ(Model::availablePlaceholders(1).size(), 12);
    EXPECT_EQ(Model::availablePlaceholders(2).size(), 7);
    for (const auto& info : all) {
        const QString key = "rename_template_placeholder_" + info.placeholder.mid(1, info.placeholder.size() - 2);
        EXPECT_EQ(info.description, L(key));
        EXPECT_NE(info.description, key) << "no English text for " << key.toStdString();
    }
    // Every offered placeholder is one the template fills.
    BatchRenameService service;
    ImageMetadata metadata;
    metadata.width = 1;
    metadata.height = 2;
    metadata.orientation = ImageOrientation::Portrait;
    metadata.creationDate = metadata.modificationDate = QDateTime::currentDateTime();
    for (const auto& info : all)
        EXPECT_FALSE(service.applyTemplate(info.placeholder, &metadata, {}, 0, "n", "e").contains('{'))
            << info.placeholder.toStdString();
}

// ---- Metadata ---------------------------------------------------------------------------------------------------

TEST_F(RenameModel, SwitchingToTemplateLoadsMissingMetadataOnce) {
    Model& m = model();
    const QUrl a = make("a.jpg");
    m.addFiles({a, make("b.jpg")});
    m.setTemplateString("{width}_{original_name}");
    m_service->setWidth(a.toLocalFile(), 640);
    m_service->close();

    m.setPattern(RenamePattern::Template);
    EXPECT_TRUE(m.isLoadingMetadata());
    EXPECT_EQ(m.previewNames(), (QStringList{"001.jpg", "002.jpg"})); // kept until the load merges
    m_service->openAll();
    ASSERT_TRUE(awaitLoads(m));
    EXPECT_EQ(m.previewNames(), (QStringList{"640_a.jpg", "100_b.jpg"}));
    EXPECT_EQ(m.metadataCache().size(), 2);
    EXPECT_EQ(m_service->reads(), 2);

    // Everything cached: switching back and forth reads nothing and refreshes at once.
    m.setPattern(RenamePattern::Sequence);
    m.setPattern(RenamePattern::Template);
    EXPECT_FALSE(m.isLoadingMetadata());
    EXPECT_EQ(m.previewNames(), (QStringList{"640_a.jpg", "100_b.jpg"}));
    EXPECT_EQ(m_service->reads(), 2);

    // The cache survives switching patterns but not a restart: a new model reads again.
    m_service->close();
    Model restored(m_preferences, m_service);
    EXPECT_TRUE(restored.isLoadingMetadata());
    EXPECT_TRUE(restored.previewNames().isEmpty());
    m_service->openAll();
    ASSERT_TRUE(awaitLoads(restored));
    EXPECT_EQ(restored.previewNames(), (QStringList{"640_a.jpg", "100_b.jpg"}));
}

TEST_F(RenameModel, OverlappingLoadsKeepTheFlagUntilTheLastEnds) {
    Model& m = model();
    m.setPattern(RenamePattern::Template);
    m.setTemplateString("{width}");
    m_service->close();
    const QUrl first = make("first.jpg");
    const QUrl second = make("second.jpg");
    m_service->setWidth(first.toLocalFile(), 11);
    m_service->setWidth(second.toLocalFile(), 22);

    QSignalSpy flag(&m, &Model::isLoadingMetadataChanged);
    m.addFiles({first});
    m.addFiles({second});
    EXPECT_TRUE(m.isLoadingMetadata());
    EXPECT_EQ(flag.count(), 1);
    EXPECT_TRUE(m.previewNames().isEmpty());

    QSignalSpy merged(&m, &Model::metadataCacheChanged);
    m_service->open(first.toLocalFile());
    ASSERT_TRUE(merged.wait(kv::test::patienceMs));
    EXPECT_TRUE(m.isLoadingMetadata()); // the second load still reads
    EXPECT_EQ(m.previewNames(), (QStringList{"11.jpg", "renamed.jpg"}));

    m_service->open(second.toLocalFile());
    ASSERT_TRUE(awaitLoads(m));
    EXPECT_EQ(m.previewNames(), (QStringList{"11.jpg", "22.jpg"}));
    EXPECT_EQ(flag.count(), 2);
}

TEST_F(RenameModel, ClearOrRemovalDuringALoad) {
    Model& m = model();
    m.setPattern(RenamePattern::Template);
    m_service->close();
    m.addFiles({make("a.jpg"), make("b.jpg")});
    ASSERT_TRUE(m.isLoadingMetadata());
    m.clearAll();
    EXPECT_TRUE(m.files().isEmpty());
    EXPECT_TRUE(m.isLoadingMetadata());
    m_service->openAll();
    ASSERT_TRUE(awaitLoads(m));
    EXPECT_TRUE(m.metadataCache().isEmpty()); // nothing kept for entries that left
    EXPECT_TRUE(m.previewNames().isEmpty());
    EXPECT_TRUE(stored().isEmpty());

    // One of two entries removed while its metadata is read.
    m_service->close();
    const QUrl keep = make("keep.jpg");
    const QUrl drop = make("drop.jpg");
    m.addFiles({keep, drop});
    QFile::remove(drop.toLocalFile());
    m.removeNonExistentFiles();
    m_service->openAll();
    ASSERT_TRUE(awaitLoads(m));
    ASSERT_EQ(m.files().size(), 1);
    EXPECT_EQ(m.metadataCache().keys(), (QList<QUuid>{m.files()[0].id}));
    EXPECT_EQ(m.previewNames(), (QStringList{"keep.jpg"}));
}

// Removing some entries renumbers the rest in the preview and forgets what was read for the ones that left;
// removing all of them is clearing.
TEST_F(RenameModel, RemovingEntriesKeepsTheOthersAndTheirNumbers) {
    Model& m = model();
    m.setPrefix("trip");
    m.addFiles({make("a.jpg"), make("b.jpg"), make("c.jpg")});
    const QUuid a = m.files()[0].id;
    const QUuid c = m.files()[2].id;
    m.removeFiles({a, QUuid::createUuid()});
    ASSERT_EQ(m.files().size(), 2);
    EXPECT_EQ(m.files()[1].id, c);
    EXPECT_EQ(m.previewNames(), (QStringList{"trip_001.jpg", "trip_002.jpg"}));
    EXPECT_FALSE(m.metadataCache().contains(a));
    EXPECT_EQ(stored().size(), 2);
    m.removeFiles({QUuid::createUuid()});
    EXPECT_EQ(m.files().size(), 2);
    m.removeFiles({m.files()[0].id, c});
    EXPECT_TRUE(m.files().isEmpty());
    EXPECT_TRUE(m.previewNames().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        EXPECT_TRUE(QFile::exists(at(QString::fromLatin1(name)))) << name;
}

// ---- Renaming ---------------------------------------------------------------------------------------------------

TEST_F(RenameModel, RenameAllRenamesInOrderAndRecordsTheOutcome) {
    Model& m = model();
    m.addFiles({make("a.jpg", "A"), make("b.png", "B"), make("c.txt", "C")});
    m.setPrefix("trip");
    QFile::remove(at("b.png")); // gone before the run
    const QUuid firstId = m.files()[0].id;

    ASSERT_TRUE(await(m.renameAll()));
    EXPECT_EQ(names(), (QStringList{"trip_001.jpg", "b.png", "trip_003.txt"}));
    EXPECT_EQ(m.files()[0].id, firstId);
    EXPECT_EQ(m.files()[0].path, at("trip_001.jpg"));
    EXPECT_EQ(m.files()[0].sourceURLPath, at("trip_001.jpg"));
    EXPECT_EQ(m.files()[0].status, ProcessingStatus::completed());
    EXPECT_EQ(m.files()[1].status, ProcessingStatus::failed(L("error_rename_file_not_found")));
    EXPECT_EQ(m.files()[2].status, ProcessingStatus::completed());
    EXPECT_EQ(readFile(at("trip_001.jpg")), "A");
    EXPECT_EQ(readFile(at("trip_003.txt")), "C");
    EXPECT_DOUBLE_EQ(m.batchProgress(), 1.0);
    EXPECT_EQ(m.previewNames(), (QStringList{"trip_001.jpg", "trip_002.png", "trip_003.txt"}));

    const QList<FileItem> saved = stored();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].path, at("trip_001.jpg"));
    EXPECT_EQ(saved[1].status.kind(), ProcessingStatus::Kind::Failed);

    // The failed entry is tried again once its file is back; completed ones are left alone.
    writeFile(at("b.png"), "B");
    ASSERT_TRUE(await(m.renameAll()));
    EXPECT_EQ(names(), (QStringList{"trip_001.jpg", "trip_002.png", "trip_003.txt"}));
    EXPECT_EQ(folderEntries(m_dir.path()), (QStringList{"trip_001.jpg", "trip_002.png", "trip_003.txt"}));
}

// Each rename stores the one entry it changed: what it costs the store does not grow with the list.
TEST_F(RenameModel, EachRenameStoresAboutOneEntryHoweverLongTheList) {
    Model& m = model();
    for (const int count : {50, 1000}) {
        SCOPED_TRACE(count);
        m.clearAll();
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i)
            urls << make(QStringLiteral("list%1/photo_%2.jpg").arg(count).arg(i));
        m.addFiles(urls);
        m.setPrefix(QStringLiteral("trip"));
        const qint64 before = m_preferences.journalBytesWritten(Model::filesListKey);
        ASSERT_TRUE(await(m.renameAll()));
        const double perFile = double(m_preferences.journalBytesWritten(Model::filesListKey) - before) / count;
        EXPECT_LT(perFile, 4.0 * double(encodeFileItem(m.files().last()).size()));
        const QList<FileItem> saved = stored();
        ASSERT_EQ(saved.size(), count);
        EXPECT_EQ(saved.last().path, m.files().last().path);
        EXPECT_EQ(saved.last().status, ProcessingStatus::completed());
    }
}

TEST_F(RenameModel, RenameAllEdgeCases) {
    Model& m = model();
    ASSERT_TRUE(await(m.renameAll())); // empty list: nothing, progress untouched
    EXPECT_DOUBLE_EQ(m.batchProgress(), 0.0);

    // A swap: the first file finds its name taken and gets "_1"; the second then takes the freed name.
    m.addFiles({make("002.txt", "two"), make("001.txt", "one"), make("003.txt", "three")});
    ASSERT_TRUE(await(m.renameAll()));
    EXPECT_EQ(names(), (QStringList{"001_1.txt", "002.txt", "003.txt"}));
    EXPECT_EQ(readFile(at("001_1.txt")), "two");
    EXPECT_EQ(readFile(at("002.txt")), "one");
    EXPECT_EQ(m.files()[2].path, at("003.txt")); // its own name already: stays, completed
    EXPECT_EQ(m.files()[2].status, ProcessingStatus::completed());

    // All completed: nothing renamed, progress still ends at 1.
    ASSERT_TRUE(await(m.renameAll()));
    EXPECT_EQ(names(), (QStringList{"001_1.txt", "002.txt", "003.txt"}));
    EXPECT_DOUBLE_EQ(m.batchProgress(), 1.0);

    m.clearAll();
    EXPECT_DOUBLE_EQ(m.batchProgress(), 0.0);
    EXPECT_TRUE(m.files().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(folderEntries(m_dir.path()).size(), 3); // files on disk are not touched
}

TEST_F(RenameModel, SameNewNameForTwoEntriesAndOverlongNames) {
    Model& m = model();
    m.addFiles({make("x.txt", "x"), make("y.txt", "y")});
    m.setPattern(RenamePattern::Template);
    ASSERT_TRUE(awaitLoads(m));
    m.setTemplateString("{nothing}");
    EXPECT_EQ(m.duplicateNames(), (QSet<QString>{"renamed.txt"}));
    ASSERT_TRUE(await(m.renameAll()));
    EXPECT_EQ(names(), (QStringList{"renamed.txt", "renamed_1.txt"}));
    EXPECT_EQ(readFile(at("renamed_1.txt")), "y");

    m.clearAll();
    m.addFiles({make("z.txt")});
    m.setPattern(RenamePattern::OriginalName);
    m.setPrefix(QString(300, 'p'));
    ASSERT_TRUE(await(m.renameAll()));
    // The category, then how long the name is: the 300-letter prefix joined to "z.txt".
    EXPECT_EQ(m.files()[0].status, ProcessingStatus::failed(L("error_rename_invalid_file_name") + QLatin1Char(' ')
                                                            + L("reason_name_too_long").arg(306).arg(255)));
    EXPECT_TRUE(QFile::exists(at("z.txt")));
}

// A new name longer than the file system takes (counted in bytes, as the disk counts it) is flagged in the
// preview with the reason, before any Rename All; a name of exactly 255 bytes is not.
TEST_F(RenameModel, NamesTooLongForTheDiskAreFlaggedInThePreview) {
    Model& m = model();
    m.addFiles({make("a.txt"), make("b.txt")});
    m.setPattern(RenamePattern::OriginalName);
    const QUuid first = m.files()[0].id;
    struct Case {
        QString prefix;
        int bytes; // of the first new name; 0 when it fits
    };
    const Case cases[] = {
        {QString(295, 'p'), 301},
        {QString(249, 'p'), 0}, // 255 bytes
        {QString(250, 'p'), 256},
        {QString(128, QChar(0xE9)), 262}, // 134 letters, the prefix's two bytes each
        {QString(), 0},
    };
    QSignalSpy changes(&m, &Model::unusableNamesChanged);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix.size());
        m.setPrefix(c.prefix);
        const QString name = c.prefix.isEmpty() ? QStringLiteral("a.txt") : c.prefix + "_a.txt";
        ASSERT_EQ(m.previewName(first), name);
        const QString reason = c.bytes ? L("rename_new_name_too_long").arg(c.bytes).arg(255) : QString();
        EXPECT_EQ(m.newNameProblem(first), reason);
        EXPECT_EQ(m.unusableNames().value(name), reason);
        EXPECT_EQ(m.unusableNames().size(), c.bytes ? 2 : 0); // b.txt's name is as long
        EXPECT_TRUE(m.duplicateNames().isEmpty());
    }
    EXPECT_EQ(changes.count(), 5); // each case changes what is flagged
    EXPECT_EQ(L("rename_new_name_too_long").arg(301).arg(255), "Too long for the file system: 301 bytes, at most 255.");
}

TEST_F(RenameModel, RenameAllWaitsForMetadataLoads) {
    Model& m = model();
    m.setPattern(RenamePattern::Template);
    m.setTemplateString("w{width}");
    m_service->close();
    const QUrl a = make("a.jpg");
    m_service->setWidth(a.toLocalFile(), 640);
    m.addFiles({a, make("b.jpg")});
    ASSERT_TRUE(m.isLoadingMetadata());

    QFuture<void> run = m.renameAll();
    EXPECT_FALSE(run.isFinished());
    for (const FileItem& item : m.files())
        EXPECT_EQ(item.status, ProcessingStatus::pending()); // nothing starts before the metadata is in
    EXPECT_TRUE(QFile::exists(a.toLocalFile()));

    m_service->openAll();
    ASSERT_TRUE(await(run));
    EXPECT_EQ(names(), (QStringList{"w640.jpg", "w100.jpg"}));
}

TEST_F(RenameModel, ClearDuringRenameAllAndSecondCall) {
    Model& m = model();
    m.addFiles({make("a.txt"), make("b.txt"), make("c.txt")});
    QFuture<void> run = m.renameAll();
    QFuture<void> again = m.renameAll(); // joins the running one and adds a pass
    m.clearAll();
    ASSERT_TRUE(await(run));
    EXPECT_TRUE(again.isFinished());
    EXPECT_TRUE(m.files().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_DOUBLE_EQ(m.batchProgress(), 1.0);
    // Only the entry whose move had started was renamed; the others were not found any more.
    EXPECT_EQ(folderEntries(m_dir.path()), (QStringList{"001.txt", "b.txt", "c.txt"}));
}

TEST_F(RenameModel, RemovingMissingFiles) {
    Model& m = model();
    m.setPattern(RenamePattern::Template);
    m.addFiles({make("a.txt"), make("b.txt"), make("c.txt")});
    ASSERT_TRUE(awaitLoads(m));
    const QUuid goneId = m.files()[1].id;

    QSignalSpy changes(&m, &Model::filesChanged);
    m.removeNonExistentFiles();
    EXPECT_EQ(changes.count(), 0); // all there: nothing happens

    QFile::remove(at("b.txt"));
    m.removeNonExistentFiles();
    EXPECT_EQ(names(), (QStringList{"a.txt", "c.txt"}));
    EXPECT_FALSE(m.metadataCache().contains(goneId));
    EXPECT_EQ(m.metadataCache().size(), 2);
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(m.previewNames(), (QStringList{"a.txt", "c.txt"}));
}

namespace {

// Real renaming that stops before the move of the entry with the given position in the run, until released:
// the moment a crash or a kill would strike.
class StoppingRenameService : public GatedRenameService {
public:
    explicit StoppingRenameService(int stopBefore) : m_stopBefore(stopBefore) {}
    QString renameFile(const QString& source, const QString& target, const BeforeMove& beforeMove) const override {
        if (m_calls++ == m_stopBefore)
            m_gate.wait();
        return GatedRenameService::renameFile(source, target, beforeMove);
    }
    QFuture<void> stopped() const { return m_gate.reached(); }
    void release() { m_gate.release(); }

private:
    int m_stopBefore;
    mutable std::atomic<int> m_calls{0};
    WorkerGate m_gate;
};

} // namespace

// Killed in the middle of Rename All, the tool restarts with every entry whose file was renamed, under its new
// name: the stored list is written after every rename.
TEST_F(RenameModel, StoredListFollowsEveryRename) {
    auto stopping = std::make_shared<StoppingRenameService>(3);
    auto running = std::make_unique<Model>(m_preferences, stopping);
    QList<QUrl> urls;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        urls << make(name);
    running->addFiles(urls);
    running->setPrefix("x");
    QFuture<void> run = running->renameAll();
    // The three finished renames have reached the main thread before the fourth move started.
    ASSERT_TRUE(await(stopping->stopped()));

    // What a new start would read from the store now.
    Model restarted(m_preferences, m_service);
    QStringList restored;
    for (const FileItem& item : restarted.files())
        restored << item.name;
    EXPECT_EQ(restored, (QStringList{"x_001.jpg", "x_002.jpg", "x_003.jpg", "d.jpg", "e.jpg"}));
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_EQ(restarted.files()[i].status, ProcessingStatus::completed());

    stopping->release();
    ASSERT_TRUE(await(run));
    jobPool().waitForDone();
}

// When the new name is taken on disk the file gets a numbered name, and the row says so.
TEST_F(RenameModel, RowShowsTheNameTheFileGot) {
    Model& m = model();
    make("001.jpg", "someone else");
    m.addFiles({make("a.jpg", "A")});
    ASSERT_TRUE(await(m.renameAll()));
    ASSERT_EQ(names(), (QStringList{"001_1.jpg"}));
    EXPECT_EQ(m.previewName(m.files()[0].id), QStringLiteral("001_1.jpg"));
    // Settings changed afterwards do not promise a new name to a file that will not be renamed again.
    m.setPrefix("later");
    EXPECT_EQ(m.previewName(m.files()[0].id), QStringLiteral("001_1.jpg"));
    EXPECT_EQ(readFile(at("001.jpg")), "someone else");
}

// Names that are not UTF-8 and folder URLs that end in a slash are listed under their real names and renamed, the
// bytes that are not UTF-8 kept in the new name.
TEST_F(RenameModel, OddNamesAreListedAndRenamed) {
    const QByteArray latin1 = QFile::encodeName(m_dir.path()) + "/caf\xe9.jpg";
    const int fd = ::open(latin1.constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    QDir().mkpath(at("Holiday"));

    Model& m = model();
    m.setPattern(RenamePattern::OriginalName);
    m.setPrefix("new");
    // As a file manager hands such a name over: its bytes percent-encoded.
    m.addFiles({QUrl::fromEncoded("file://" + latin1.toPercentEncoding("/")),
                QUrl::fromLocalFile(at("Holiday") + "/")});
    ASSERT_EQ(m.files().size(), 2);
    EXPECT_EQ(pathBytes(m.files()[0].path), latin1);
    EXPECT_EQ(m.files()[1].name, QStringLiteral("Holiday"));
    EXPECT_EQ(m.previewNames(), (QStringList{pathFromBytes("new_caf\xe9.jpg"), "new_Holiday"}));

    ASSERT_TRUE(await(m.renameAll()));
    EXPECT_EQ(pathBytes(m.files()[0].path), QFile::encodeName(m_dir.path()) + "/new_caf\xe9.jpg");
    EXPECT_EQ(m.files()[0].status, ProcessingStatus::completed());
    EXPECT_EQ(folderEntries(m_dir.path()), (QStringList{"new_Holiday", pathFromBytes("new_caf\xe9.jpg")}));
}

// Names through the whole tool, as a person sees them: the new name keeps the dots a hidden file's name starts
// with and the bytes of a name that are not UTF-8, and a symbolic link to a picture is named after the picture
// while the link itself is what gets renamed. The metadata are read by the real service.
TEST_F(RenameModel, OldNamesAndLinkedPicturesThroughTheTool) {
    struct Case {
        QByteArray file;
        QByteArray linkTo; // empty: a picture of its own
        QByteArray previewed;
    };
    const Case cases[] = {
        {".hidden.png", {}, ".hidden_40x30.png"},
        {"..x.png", {}, "..x_40x30.png"},
        {"bad\xff\xfe.png", {}, "bad\xff\xfe_40x30.png"},
        {"link.png", "picture.jpg", "link_64x48.png"},
        {"broken.png", "missing.jpg", "broken_x.png"},
    };
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(at("picture.jpg"), "JPEG"));
    const QByteArray folder = QFile::encodeName(m_dir.path()) + '/';
    QList<QUrl> urls;
    for (const Case& c : cases) {
        const QByteArray path = folder + c.file;
        if (c.linkTo.isEmpty()) {
            writeFile(pathFromBytes(path), pngOf(picture.scaled(40, 30)));
        } else {
            ASSERT_EQ(::symlink(c.linkTo.constData(), path.constData()), 0);
        }
        urls << QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
    }

    Model m(m_preferences, std::make_shared<BatchRenameService>());
    m.setPattern(RenamePattern::Template);
    m.setTemplateString("{original_name}_{width}x{height}");
    m.addFiles(urls);
    ASSERT_EQ(m.files().size(), qsizetype(std::size(cases)));
    ASSERT_TRUE(awaitLoads(m));
    for (qsizetype i = 0; i < m.files().size(); ++i)
        EXPECT_EQ(pathBytes(m.previewNames().value(i)), cases[i].previewed) << i;

    ASSERT_TRUE(await(m.renameAll()));
    for (qsizetype i = 0; i < m.files().size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(m.files()[i].status, ProcessingStatus::completed());
        const QByteArray renamed = folder + c.previewed;
        EXPECT_EQ(pathBytes(m.files()[i].path), renamed);
        struct stat st {};
        ASSERT_EQ(::lstat(renamed.constData(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), !c.linkTo.isEmpty());
        if (!c.linkTo.isEmpty()) {
            char target[256] = {};
            ASSERT_GT(::readlink(renamed.constData(), target, sizeof target - 1), 0);
            EXPECT_EQ(QByteArray(target), c.linkTo) << "the link moved, pointing where it did";
        }
    }
    EXPECT_TRUE(QFileInfo(at("picture.jpg")).isFile()) << "the picture a link points to stays where it is";
}

// A long list's new names are worked out off the main thread; the newest settings win.
TEST_F(RenameModel, LongListPreviewInTheBackground) {
    QList<QUrl> urls;
    for (int i = 0; i < 2500; ++i)
        urls << QUrl::fromLocalFile(at(QStringLiteral("f%1.txt").arg(i)));
    for (const QUrl& url : urls)
        writeFile(url.toLocalFile(), "");
    Model& m = model();
    m.addFiles(urls);
    QSignalSpy settled(&m, &Model::previewSettled);
    ASSERT_TRUE(m.isPreviewPending() || m.previewNames().size() == urls.size());
    if (m.isPreviewPending()) {
        ASSERT_TRUE(settled.wait(kv::test::patienceMs));
    }
    ASSERT_EQ(m.previewNames().size(), urls.size());

    // Every published preview matches the settings of its moment: a result worked out for settings that
    // changed meanwhile is dropped.
    QStringList published;
    QObject::connect(&m, &Model::previewSettled, &m, [&] {
        published << m.previewNames().first();
        EXPECT_EQ(m.previewNames().first(), m.prefix() + "_001.txt");
    });
    m.setPrefix("old");
    m.setPrefix("new"); // most often while the first is still being worked out
    while (m.isPreviewPending())
        ASSERT_TRUE(settled.wait(kv::test::patienceMs));
    EXPECT_EQ(m.previewNames().first(), QStringLiteral("new_001.txt"));
    EXPECT_EQ(m.previewNames().last(), QStringLiteral("new_2500.txt"));
    ASSERT_FALSE(published.isEmpty());
    EXPECT_EQ(published.last(), QStringLiteral("new_001.txt"));
}
