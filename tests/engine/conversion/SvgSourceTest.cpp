// SPDX-License-Identifier: MIT
#include "engine/conversion/SvgSource.h"
#include "engine/Errors.h"
#include "support/SvgFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv {
namespace {

class SvgSourceTest : public testing::Test {
protected:
    QString write(const QString &name, const QByteArray &bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray drawing(const char *size) {
        return QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )") + size
               + R"(><rect x="0" y="0" width="100%" height="100%" fill="#00ff00"/></svg>)";
    }
    QTemporaryDir folder;
};

TEST_F(SvgSourceTest, RecognisedByExtensionOrContentType) {
    const QByteArray svg = drawing(R"(width="10" height="10")");
    EXPECT_TRUE(isSVGFile(write(QStringLiteral("picture.SVG"), "not even svg")));
    EXPECT_TRUE(isSVGFile(folder.filePath(QStringLiteral("missing.svg"))));
    EXPECT_TRUE(isSVGFile(write(QStringLiteral("packed.svgz"), "")));
    EXPECT_TRUE(isSVGFile(write(QStringLiteral("drawing"), svg)));
    EXPECT_TRUE(isSVGFile(write(QStringLiteral("packed"), test::gzipped(svg)))); // an .svgz without its extension
    EXPECT_FALSE(isSVGFile(write(QStringLiteral("photo.png"), svg))); // a known extension decides
    EXPECT_FALSE(isSVGFile(write(QStringLiteral("notes.txt"), "words")));
    EXPECT_FALSE(isSVGFile(folder.filePath(QStringLiteral("missing"))));
}

// The bitmap has the fitted box's sides cut to whole pixels, and the whole drawing covers all of it: an opaque
// drawing leaves no pixel below full opacity, at its edges least of all.
TEST_F(SvgSourceTest, FitsTheBoxKeepingTheAspectRatioAndCoversIt) {
    const struct {
        const char *size;
        QSize pixels;
    } cases[] = {
        {R"(width="300" height="100")", {1024, 341}},
        {R"(width="100" height="300")", {341, 1024}},
        {R"(width="200" height="100")", {1024, 512}},
        {R"(width="50" height="50")", {1024, 1024}},
        {R"(width="301" height="97")", {1024, 329}},
        {R"(width="97" height="301")", {329, 1024}},
        {R"(viewBox="0 0 30 10")", {1024, 341}},
        {"", {1024, 1024}},                          // no usable size: the whole box
        {R"(width="100000" height="1")", {1024, 1}}, // extreme shapes keep one pixel across
        {R"(width="1" height="100000")", {1, 1024}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        const QImage image = renderSVG(write(QStringLiteral("d.svg"), drawing(c.size)), 1024, 1024);
        EXPECT_EQ(image.size(), c.pixels);
        EXPECT_EQ(test::seeThroughPixels(image), 0);
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(0, 255, 0));
    }
}

// A gzip-compressed drawing is drawn whatever its name: .svgz, .svg or none.
TEST_F(SvgSourceTest, ACompressedDrawingIsDrawnUnderAnyName) {
    const QByteArray packed = test::gzipped(drawing(R"(width="20" height="10")"));
    for (const char* name : {"d.svgz", "d.svg", "d"}) {
        SCOPED_TRACE(name);
        const QImage image = renderSVG(write(QString::fromLatin1(name), packed), 1024, 1024);
        EXPECT_EQ(image.size(), QSize(1024, 512));
        EXPECT_EQ(test::seeThroughPixels(image), 0);
    }
}

TEST_F(SvgSourceTest, LeavesUncoveredPixelsTransparent) {
    const QImage image = renderSVG(write(QStringLiteral("dot.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg"
        width="10" height="10"><circle cx="5" cy="5" r="2" fill="red"/></svg>)"),
                                   100, 100);
    ASSERT_EQ(image.size(), QSize(100, 100));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(image.pixelColor(50, 50), QColor(255, 0, 0));
}

// A drawing of 200 points is drawn at five times its size, where librsvg needs over a hundred megabytes for the
// element its filter draws: more than the drawing's first share of memory lets it have on a machine of a few
// cores. Given more, it is drawn whole, as librsvg's own converter draws it, never without what it lacked.
TEST_F(SvgSourceTest, ADrawingThatNeedsMoreMemoryThanGuessedIsDrawnWhole) {
    const QString path = write(QStringLiteral("filter.svg"), test::drawingWithAFilterDrawingAnElement());
    const QImage image = renderSVG(path, 1024, 1024);
    const QImage expected = test::drawnByRsvgConvert(path, QSize(1024, 1024));
    ASSERT_EQ(image.size(), QSize(1024, 1024));
    EXPECT_GT(test::visiblePixels(expected), 1024 * 1024 / 4); // the element is there to be drawn
    EXPECT_EQ(test::pixelsDiffering(image, expected), 0);
}

TEST_F(SvgSourceTest, FailuresAreConversionErrors) {
    const auto failure = [](const QString &path, double w, double h) -> std::optional<ConversionError::Case> {
        try {
            renderSVG(path, w, h);
        } catch (const ConversionError &error) {
            return error.kind();
        }
        return std::nullopt;
    };
    EXPECT_EQ(failure(write(QStringLiteral("bad.svg"), "<svg"), 1024, 1024), ConversionError::Case::CannotReadImage);
    EXPECT_EQ(failure(folder.filePath(QStringLiteral("missing.svg")), 1024, 1024),
              ConversionError::Case::CannotReadImage);
    const QString good = write(QStringLiteral("good.svg"), drawing(R"(width="10" height="10")"));
    EXPECT_EQ(failure(good, 100000, 100000), ConversionError::Case::CannotRenderSvg);
    EXPECT_EQ(failure(good, 10, std::nan("")), ConversionError::Case::CannotRenderSvg);

    // A drawing librsvg refuses fails with librsvg's reason.
    try {
        renderSVG(write(QStringLiteral("deep.svg"), test::drawingLibrsvgRefuses()), 1024, 1024);
        ADD_FAILURE() << "rendered";
    } catch (const ConversionError &error) {
        EXPECT_EQ(error.kind(), ConversionError::Case::CannotRenderSvg);
        EXPECT_NE(error.message(), ConversionError(ConversionError::Case::CannotRenderSvg).message());
    }
}

} // namespace
} // namespace kv
