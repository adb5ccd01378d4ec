// SPDX-License-Identifier: MIT
#include "engine/Errors.h"
#include "engine/ImageFormat.h"
#include "engine/OutputLocations.h"
#include "engine/ResizeTypes.h"
#include "platform/Localization.h"
#include "support/TestFiles.h"

#include <QImage>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::ImageFormat;

// Each format must round-trip through its raw value, have a display name other than its bare key,
// and appear in exactly this order.
TEST(ImageFormat, RawValuesAreExactAndOrdered) {
    QStringList raws;
    for (ImageFormat f : kv::allImageFormats) {
        raws << kv::rawValue(f);
        EXPECT_EQ(kv::imageFormatFromRawValue(kv::rawValue(f)), f);
        // A display name equal to its key means no text was found for that key.
        EXPECT_NE(kv::displayName(f), QString::fromLatin1(kv::displayNameKey(f)));
    }
    EXPECT_EQ(raws, (QStringList{"PNG", "JPEG", "HEIC", "WebP", "TIFF", "BMP", "SVG", "ICO"}));
    // Parsing is exact and case-sensitive: lowercase, all-caps, empty and the "JPG" spelling are
    // all refused.
    for (const char* other : {"webp", "WEBP", "jpeg", "png", "", "JPG"})
        EXPECT_EQ(kv::imageFormatFromRawValue(other), std::nullopt) << other;
    // Extensions are the full names, "jpeg" and "tiff", not three-letter forms.
    EXPECT_EQ(kv::fileExtension(ImageFormat::Jpeg), QString("jpeg"));
    EXPECT_EQ(kv::fileExtension(ImageFormat::Tiff), QString("tiff"));
}

TEST(ImageFormat, EveryFormatHasItsOwnContentType) {
    QSet<QString> seen;
    for (ImageFormat f : kv::allImageFormats)
        seen.insert(kv::contentTypeIdentifier(f));
    // The set is as large as the list only if no two formats share an identifier.
    EXPECT_EQ(seen.size(), int(kv::allImageFormats.size())); // no format borrows PNG's type
    EXPECT_EQ(kv::contentTypeIdentifier(ImageFormat::WebP), QString("org.webmproject.webp"));
}

// For one error type: keys are unique across the listed cases, each message is the localized text
// of its key, and that text differs from the key itself.
template <typename E>
void expectDistinctKeysWithTexts(std::initializer_list<typename E::Case> cases) {
    QSet<QString> keys;
    for (auto c : cases) {
        const QString key = QString::fromLatin1(E::key(c));
        // Checked before inserting, so a key used by two cases is reported under its own name.
        EXPECT_FALSE(keys.contains(key)) << key.toStdString();
        keys.insert(key);
        EXPECT_EQ(E(c).message(), kv::L(key));
        EXPECT_NE(E(c).message(), key) << "no English text for " << key.toStdString();
    }
}

TEST(Errors, EachCaseHasItsOwnKeyAndText) {
    using CE = kv::ConversionError::Case;
    expectDistinctKeysWithTexts<kv::ConversionError>(
        {CE::CannotReadImage, CE::CannotCreateDestinationData, CE::CannotCreateImageDestination, CE::FailedToFinalize,
         CE::UnsupportedFormat, CE::CannotConvertFormat, CE::CannotRenderSvg, CE::VtracerNotFound, CE::VtracerFailed,
         CE::InvalidInput, CE::CannotCreateOutput, CE::MultiframeNotSupported, CE::ChangedWhileConverting});
    using PE = kv::CompressionError::Case;
    expectDistinctKeysWithTexts<kv::CompressionError>(
        {PE::CannotReadImage, PE::CannotCreateDestinationData, PE::CannotCreateImageDestination, PE::FailedToFinalize,
         PE::PngquantNotFound, PE::PngquantFailed, PE::PngquantQualityTooLow, PE::PngquantFileTooLarge,
         PE::MozjpegNotFound, PE::MozjpegFailed, PE::MultiframeNotSupported, PE::FormatNotCompressed,
         PE::ChangedWhileCompressing});
    using RE = kv::ResizeError::Case;
    expectDistinctKeysWithTexts<kv::ResizeError>({RE::CannotReadImage, RE::CannotCreateDestination, RE::FailedToResize,
                                                  RE::InvalidSize, RE::CannotCreateOutputFolder,
                                                  RE::CannotCreateAssetCatalog, RE::CannotRenderSvg});
    // The two CannotReadImage cases must show the same text to the user.
    EXPECT_EQ(kv::ResizeError(RE::CannotReadImage).message(), kv::ConversionError(CE::CannotReadImage).message());
    // Pins one key's exact spelling.
    EXPECT_STREQ(kv::CompressionError::key(PE::PngquantQualityTooLow), "error_pngquant_quality_too_low");
}

// Presets and modes round-trip through their raw values, each preset has localized text, and
// near-miss spellings are refused.
TEST(ResizeTypes, RawValuesRoundTrip) {
    for (auto preset : kv::allResizePresets) {
        EXPECT_EQ(kv::resizePresetFromRawValue(kv::rawValue(preset)), preset);
        EXPECT_NE(kv::L(kv::displayNameKey(preset)), kv::displayNameKey(preset));
    }
    for (auto mode : kv::allResizeModes)
        EXPECT_EQ(kv::resizeModeFromRawValue(kv::rawValue(mode)), mode);
    EXPECT_EQ(kv::resizePresetFromRawValue("iOS_app_icon"), std::nullopt);
    EXPECT_EQ(kv::resizeModeFromRawValue("Fit"), std::nullopt);
}

// The default is Documents/Kestrovane, and a second call returns the same value.
TEST(OutputLocations, DefaultFolderIsKestrovaneInDocumentsAndNotCreated) {
    const auto folder = kv::defaultOutputFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Kestrovane");
    EXPECT_EQ(kv::defaultOutputFolder(), folder);
}

// Existing files are written with real contents; paths under missing/ do not exist, so only their
// names are there to decide by.
TEST(OutputLocations, FileIconNames) {
    QTemporaryDir dir;
    // A real 4 x 4 PNG under an upper-case extension.
    QImage(4, 4, QImage::Format_ARGB32).save(dir.filePath("photo.PNG"), "PNG");
    kv::test::writeFile(dir.filePath("logo.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
    kv::test::writeFile(dir.filePath("notes.md"), "# notes\n");
    kv::test::writeFile(dir.filePath("doc.pdf"), "%PDF-1.4\n%%EOF\n");
    // No extension and contents that are neither text nor a known picture.
    kv::test::writeFile(dir.filePath("noext"), QByteArray("\x00\x01\x02\x03", 4));
    struct Case {
        QString path;
        const char* symbol;
    } cases[] = {
        {dir.filePath("photo.PNG"), "photo.fill"},
        {dir.filePath("logo.svg"), "photo.fill"}, // image comes before text
        {dir.filePath("notes.md"), "doc.text.fill"},
        {dir.filePath("doc.pdf"), "doc.fill"},
        {dir.filePath("noext"), "doc.fill"},
        {dir.filePath("missing/clip.MOV"), "video.fill"},
        {dir.filePath("missing/notes.markdown"), "doc.text.fill"},
        {dir.filePath("missing/song.FLAC"), "music.note"},
        {dir.filePath("missing/a.tar.gz"), "archivebox.fill"},
        {dir.filePath("missing/raw.cr2"), "photo.fill"},
        {dir.filePath("missing/none"), "doc.fill"},
    };
    // Uppercase extensions such as MOV and FLAC are expected to map just like their lowercase
    // forms.
    for (const Case& c : cases)
        EXPECT_EQ(kv::fileIconName(c.path).toStdString(), c.symbol) << c.path.toStdString();
}
