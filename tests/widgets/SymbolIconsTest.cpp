// SPDX-License-Identifier: MIT
#include "widgets/SymbolIcons.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Pixels that are mostly opaque, and whether every one of them has the expected hue.
struct Coverage {
    int opaque = 0;
    bool allInColour = true;
};

// Converts to non-premultiplied ARGB32 so every pixel carries its own alpha and unscaled colour,
// whatever format the icon came in. Only pixels at alpha 200 or more are counted. One of these is
// off-colour when red, green or blue differs from the expected colour by more than 3: against
// (200, 40, 120), a pixel of (203, 37, 117) passes, but (204, 40, 120) clears allInColour.
Coverage coverage(const QImage& image, const QColor& colour) {
    Coverage result;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = QColor::fromRgba(argb.pixel(x, y));
            if (pixel.alpha() < 200)
                continue;
            ++result.opaque;
            if (qAbs(pixel.red() - colour.red()) > 3 || qAbs(pixel.green() - colour.green()) > 3 ||
                qAbs(pixel.blue() - colour.blue()) > 3)
                result.allInColour = false;
        }
    return result;
}

// Every symbol the shell and the screens name.
const char* const kUsedSymbols[] = {
    "doc.zipper", "arrow.triangle.2.circlepath", "textformat", "square.resize", "doc.badge.plus",
    "clock.fill", "hourglass", "checkmark.circle.fill", "xmark.circle.fill", "clock",
    "plus", "trash", "slider.horizontal.3", "photo.fill", "photo", "eye", "folder", "folder.fill",
    "folder.badge.plus", "info.circle.fill", "info.circle", "arrow.down.circle.fill", "doc.on.doc",
    "app.badge.fill", "app.badge", "video.fill", "music.note", "archivebox.fill", "doc.fill", "doc.text.fill",
    "exclamationmark.triangle.fill", "arrow.down", "arrow.right", "arrow.left.arrow.right", "ellipsis.circle",
    "minus.circle.fill", "plus.circle.fill", "pencil", "sparkles", "square.and.arrow.down", "square.fill",
    "tablecells", "square.stack.3d.up", "square.stack.3d.up.fill", "desktopcomputer", "globe",
    "chevron.up", "chevron.down",
};

// Only looks each name up with contains(). A missing one is reported with its name streamed after
// the failure.
TEST(SymbolIcons, EveryUsedSymbolHasAGlyph) {
    for (const char* name : kUsedSymbols)
        EXPECT_TRUE(kv::SymbolIcons::contains(QString::fromLatin1(name))) << name;
}

// Draws each registered glyph at 32 by 32 in one colour and checks it against the coverage bounds
// below. The test fails at once on an empty registry, because the loop would otherwise pass with
// nothing drawn.
TEST(SymbolIcons, EveryGlyphDrawsVisiblePixelsInTheGivenColour) {
    const QStringList names = kv::SymbolIcons::names();
    ASSERT_FALSE(names.isEmpty());
    const QColor colour(200, 40, 120);
    for (const QString& name : names) {
        const Coverage drawn = coverage(kv::SymbolIcons::image(name, colour, QSize(32, 32)), colour);
        // A glyph covers a real part of its square, but is not a solid block.
        EXPECT_GT(drawn.opaque, 32) << name.toStdString();
        // Evaluates left to right as 9216 / 10, which integer division makes 921, so about a tenth
        // of the square must stay below alpha 200.
        EXPECT_LT(drawn.opaque, 32 * 32 * 9 / 10) << name.toStdString();
        EXPECT_TRUE(drawn.allInColour) << name.toStdString();
    }
}

// Coverage counts opaque pixels of any hue. So the disabled pixmap must have no pixel at alpha 200
// or more, while the normal one must have more than 50.
TEST(SymbolIcons, IconPaintsTheGlyphAndDimsItWhenDisabled) {
    const QColor colour(20, 120, 220);
    const QIcon icon = kv::SymbolIcons::icon(QStringLiteral("folder.fill"), colour);
    const QImage normal = icon.pixmap(QSize(24, 24), QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage();
    EXPECT_GT(coverage(normal, colour).opaque, 50);
    EXPECT_EQ(coverage(disabled, colour).opaque, 0); // present but faint
    EXPECT_NE(normal, disabled);
}

TEST(SymbolIcons, UnknownNameShowsAPlaceholderAndWarnsOnce) {
    const QColor colour(10, 10, 10);
    ::testing::internal::CaptureStderr();
    const QImage image = kv::SymbolIcons::image(QStringLiteral("no.such.symbol"), colour, QSize(32, 32));
    const std::string warning = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(kv::SymbolIcons::contains(QStringLiteral("no.such.symbol")));
    // The placeholder must draw something, but its colour is not checked here.
    EXPECT_GT(coverage(image, colour).opaque, 32);
    EXPECT_NE(warning.find("no.such.symbol"), std::string::npos);
    // Counting newlines means the warning must fit on one line and nothing else may print during
    // the call.
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1);
}

} // namespace
