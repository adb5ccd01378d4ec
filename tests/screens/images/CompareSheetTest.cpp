// SPDX-License-Identifier: MIT
#include "ScreenFixtures.h"

#include "platform/ByteCountFormat.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageTypes.h"
#include "screens/images/compare/CompareView.h"
#include "screens/images/compare/CompressPreviewSheet.h"
#include "screens/images/compare/ConverterPreviewSheet.h"
#include "support/Patience.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using kv::CompareView;
using kv::FileItem;

namespace {

// Each test gets its own temporary folder for the images it writes, and the folder is removed with
// the fixture when the test ends.
class CompareSheetTest : public ::testing::Test {
protected:
    // If the folder could not be made, the test fails before any file is written into it.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A completed entry (the rows offer their preview only then), or one in the given state.
    FileItem entry(const QString& input, std::optional<QString> output, std::optional<qint64> outputSize,
                   kv::ProcessingStatus status = kv::ProcessingStatus::completed()) {
        // The input size is fixed at 120000 bytes, so the "before" label shows that number
        // whatever the file on disk holds.
        FileItem item = FileItem::forFile(input, 120000);
        item.outputPath = std::move(output);
        item.outputSize = outputSize;
        item.status = std::move(status);
        return item;
    }
    // Writes a PNG of the given size (64 by 48 unless stated) into the test folder and returns the
    // path writeImage gives back.
    QString png(const QString& name, QSize size = {64, 48}) {
        return kv::test::writeImage(dir.filePath(name), "PNG", size);
    }
    // The spy is set up before the state is checked, so a load that ends while the test waits is
    // still seen; a sheet that has already finished loading skips the wait, and either way it must
    // end up not loading.
    static void waitLoaded(kv::ComparePreviewSheet& sheet) {
        QSignalSpy loaded(&sheet, &kv::ComparePreviewSheet::loaded);
        if (sheet.isLoading()) {
            ASSERT_TRUE(loaded.wait(kv::test::patienceMs));
        }
        EXPECT_FALSE(sheet.isLoading());
    }

    QTemporaryDir dir;
};

// Sends the event straight to the widget. A move names no button as its cause but still carries
// the held buttons; a press or release names the left button.
void mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST_F(CompareSheetTest, CompressSheetShowsBothImagesWithTheStoredSizes) {
    const QString input = png(QStringLiteral("in.png"), {80, 60});
    const QString output = png(QStringLiteral("out.png"), {40, 30});
    // The entry says the output is 48000 bytes while the 40 by 30 file on disk is far smaller;
    // loading has already begun when the constructor returns.
    kv::CompressPreviewSheet sheet(entry(input, output, 48000), nullptr);
    EXPECT_TRUE(sheet.isLoading());
    waitLoaded(sheet);
    CompareView* compare = sheet.compareView();
    EXPECT_TRUE(compare->hasInputImage());
    EXPECT_TRUE(compare->hasOutputImage());
    EXPECT_FALSE(compare->showsInputError());
    // The entry's numbers, not the files' sizes on disk.
    EXPECT_EQ(compare->labels().beforeSize, kv::formatByteCount(120000));
    EXPECT_EQ(compare->labels().afterSize, kv::formatByteCount(48000));
    // A new sheet starts with the divider halfway across.
    EXPECT_EQ(compare->sliderPosition(), 0.5);
}

TEST_F(CompareSheetTest, MissingOrUnreadableFilesLeaveTheirLayerOut) {
    const QString good = png(QStringLiteral("good.png"));
    const QString garbage = dir.filePath(QStringLiteral("garbage.png"));
    kv::test::writeFile(garbage, "not an image at all");
    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    kv::test::writeFile(empty, "");
    // Each case says which layers the sheet should show and whether the "after" size label is
    // present.
    const struct {
        const char* what;
        QString input;
        std::optional<QString> output;
        std::optional<qint64> outputSize;
        bool inputShown;
        bool inputError;
        bool outputShown;
        bool afterLabel;
    } cases[] = {
        {"no output yet", good, std::nullopt, std::nullopt, true, false, false, false},
        {"a size but no path", good, std::nullopt, 900, true, false, false, true},
        {"the output is gone", good, dir.filePath(QStringLiteral("gone.png")), 900, true, false, false, true},
        {"the output is no image", good, garbage, 900, true, false, false, true},
        {"the input is gone", dir.filePath(QStringLiteral("nothing.png")), good, 900, false, true, true, true},
        {"the input is no image", garbage, good, 900, false, true, true, true},
        {"the input is empty", empty, good, 900, false, true, true, true},
        {"output written over its input", good, good, 900, true, false, true, true},
        // An entry whose last run failed keeps the fields of an earlier output; that is not this run's result.
        {"failed after an earlier output", good, good, 900, true, false, false, false},
    };
    for (const auto& c : cases) {
        // The status comes from the case's description: only the case whose text starts with
        // "failed" gets a failed status, and every other case is completed.
        const bool failed = QLatin1String(c.what).startsWith(QLatin1String("failed"));
        // Each case builds its own sheet, which is loaded before its view is checked.
        kv::CompressPreviewSheet sheet(entry(c.input, c.output, c.outputSize,
                                             failed ? kv::ProcessingStatus::failed(QStringLiteral("x"))
                                                    : kv::ProcessingStatus::completed()),
                                       nullptr);
        waitLoaded(sheet);
        CompareView* compare = sheet.compareView();
        EXPECT_EQ(compare->hasInputImage(), c.inputShown) << c.what;
        EXPECT_EQ(compare->showsInputError(), c.inputError) << c.what;
        EXPECT_EQ(compare->hasOutputImage(), c.outputShown) << c.what;
        // In every case but the failed one, the "after" label is present exactly when the entry
        // has a size, even when the output file is gone or unreadable.
        EXPECT_EQ(compare->labels().afterSize.has_value(), c.afterLabel) << c.what;
    }
}

// The input is missing, yet the converter shows no error text. Its format labels are upper-cased:
// "WebP" becomes "WEBP" and "jpeg" becomes "JPEG".
TEST_F(CompareSheetTest, ConverterSheetAddsFormatsAndShowsNoErrorText) {
    const QString output = png(QStringLiteral("out.png"));
    FileItem item = entry(dir.filePath(QStringLiteral("missing.webp")), output, 700);
    item.originalFormat = QStringLiteral("WebP");
    item.targetFormat = QStringLiteral("jpeg");
    kv::ConverterPreviewSheet sheet(item, nullptr);
    waitLoaded(sheet);
    CompareView* compare = sheet.compareView();
    EXPECT_FALSE(compare->hasInputImage());
    EXPECT_FALSE(compare->showsInputError()) << "the converter leaves the side empty";
    EXPECT_TRUE(compare->hasOutputImage());
    EXPECT_EQ(compare->labels().beforeFormat, QStringLiteral("WEBP"));
    EXPECT_EQ(compare->labels().afterFormat, QStringLiteral("JPEG"));

    // This entry sets neither originalFormat nor targetFormat, so both format labels are left out.
    FileItem plain = entry(output, output, 700);
    kv::ConverterPreviewSheet without(plain, nullptr);
    waitLoaded(without);
    EXPECT_EQ(without.compareView()->labels().beforeFormat, std::nullopt);
    EXPECT_EQ(without.compareView()->labels().afterFormat, std::nullopt);
}

// A flat 50 by 40 image is encoded once per type and read back through readPreviewImage; the byte
// count read must equal the length of the encoded bytes.
TEST_F(CompareSheetTest, PreviewsReadFormatsThroughOurOwnReaders) {
    QImage image(50, 40, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    for (const QString& type : {kv::types::webp, kv::types::heic}) {
        const std::optional<QByteArray> bytes = kv::encodeImage(image, type, {});
        ASSERT_TRUE(bytes.has_value()) << type.toStdString();
        // The file extension is the last dot-separated part of the type string.
        const QString path = dir.filePath(QStringLiteral("picture.") + type.section(QLatin1Char('.'), -1));
        kv::test::writeFile(path, *bytes);
        const kv::PreviewImage read = kv::readPreviewImage(path);
        ASSERT_TRUE(read.image.has_value()) << type.toStdString();
        EXPECT_EQ(read.image->size(), QSize(50, 40)) << type.toStdString();
        EXPECT_EQ(read.byteCount, bytes->size());
    }
    // A missing file gives no byte count, a non-empty error and the error type "PlatformError".
    const kv::PreviewImage missing = kv::readPreviewImage(dir.filePath(QStringLiteral("none.webp")));
    EXPECT_FALSE(missing.byteCount.has_value());
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_EQ(missing.errorType, "PlatformError");
}

TEST_F(CompareSheetTest, DividerFollowsThePointerAndStaysBetweenTheEdges) {
    CompareView view(CompareView::Labels{QStringLiteral("1 KB"), std::nullopt, std::nullopt, std::nullopt}, true);
    view.resize(632, 432); // a 600 by 400 area inside the padding
    const QRect area = view.compareArea();
    // The padding takes 32 pixels of the 632-pixel width.
    ASSERT_EQ(area.width(), 600);
    const QPoint centre = view.handleCentre();
    // 0.5 of the 600-pixel width puts the divider 300 pixels from the area's left edge.
    EXPECT_EQ(centre.x(), area.left() + 300);

    // Presses away from the divider do nothing.
    mouse(&view, QEvent::MouseButtonPress, QPoint(area.left() + 20, centre.y()), Qt::LeftButton);
    mouse(&view, QEvent::MouseMove, QPoint(area.left() + 60, centre.y()), Qt::LeftButton);
    mouse(&view, QEvent::MouseButtonRelease, QPoint(area.left() + 60, centre.y()), Qt::NoButton);
    // The press lands 280 pixels left of the divider, so neither it nor the 40-pixel drag moves
    // anything.
    EXPECT_EQ(view.sliderPosition(), 0.5);

    // Moves are made one after another while the button stays down from a press at the divider's
    // centre. For example, 150 / 600 gives 0.25 and 450 / 600 gives 0.75; a 4-pixel move stays at
    // 0.5, and points beyond either edge, even far above or below the area, clamp to 0 or 1.
    const struct {
        const char* what;
        int x; // relative to the area's left edge
        int dy; // from the divider's centre
        double position;
    } moves[] = {
        {"under the drag distance", 304, 3, 0.5},
        {"a quarter", 150, 0, 0.25},
        {"past the left edge, below the area", -80, 400, 0.0},
        {"past the right edge", 900, -30, 1.0},
        {"back inside", 450, 0, 0.75},
    };
    // Pressing at the handle's centre is what starts the drag.
    mouse(&view, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    for (const auto& move : moves) {
        mouse(&view, QEvent::MouseMove, QPoint(area.left() + move.x, centre.y() + move.dy), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(view.sliderPosition(), move.position) << move.what;
    }
    mouse(&view, QEvent::MouseButtonRelease, QPoint(area.left() + 450, centre.y()), Qt::NoButton);
    EXPECT_DOUBLE_EQ(view.sliderPosition(), 0.75) << "the divider stays where it was let go";

    // Resizing keeps the fraction.
    view.resize(832, 432);
    // With the width now 832, the area is 800 wide, and 0.75 of 800 puts the divider 600 pixels
    // in.
    EXPECT_EQ(view.handleCentre().x(), view.compareArea().left() + 600);

    // Values below 0, above 1 and NaN all leave a position within 0 to 1.
    for (const double wanted : {-3.0, 7.0, std::numeric_limits<double>::quiet_NaN()}) {
        view.setSliderPosition(wanted);
        EXPECT_GE(view.sliderPosition(), 0.0);
        EXPECT_LE(view.sliderPosition(), 1.0);
    }
}
