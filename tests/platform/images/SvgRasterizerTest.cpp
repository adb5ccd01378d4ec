// SPDX-License-Identifier: MIT
#include "platform/DecodeBudget.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/SvgRasterizer.h"
#include "support/Patience.h"
#include "support/SvgFixtures.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QUrl>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace kv {
namespace {

class SvgRasterizerTest : public testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The file's drawing rendered at `pixels`; nothing when it cannot be opened or drawn.
    static std::optional<QImage> render(const QString& path, QSize pixels) {
        std::optional<SvgRasterizer> drawing = SvgRasterizer::open(path, 0);
        return drawing ? drawing->render(pixels) : std::nullopt;
    }
    QTemporaryDir folder;
};

TEST_F(SvgRasterizerTest, NaturalSizeComesFromSizeThenViewBox) {
    const struct {
        const char* name;
        QByteArray svg;
        QSizeF size;
    } cases[] = {
        {"pixels", R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"/>)", {200, 100}},
        {"inches", R"(<svg xmlns="http://www.w3.org/2000/svg" width="2in" height="1in"/>)", {192, 96}},
        {"view box", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 60"/>)", {30, 60}},
        {"percent with view box", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100%" viewBox="0 0 8 4"/>)", {8, 4}},
        {"no size", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)", {0, 0}},
    };
    for (const auto& c : cases) {
        const auto size = SvgRasterizer::naturalSizeOf(write(QStringLiteral("a.svg"), c.svg));
        ASSERT_TRUE(size) << c.name;
        EXPECT_EQ(*size, c.size) << c.name;
    }
    EXPECT_FALSE(SvgRasterizer::naturalSizeOf(write(QStringLiteral("b.svg"), "not xml at all")));
    EXPECT_FALSE(SvgRasterizer::naturalSizeOf(write(QStringLiteral("c.svg"), "")));
    EXPECT_FALSE(SvgRasterizer::naturalSizeOf(folder.filePath(QStringLiteral("missing.svg"))));
}

// The drawing's natural box is stretched over the whole bitmap, whatever its proportions: an opaque drawing leaves
// no pixel uncovered, not even at the edges of a bitmap whose sides were rounded.
TEST_F(SvgRasterizerTest, DrawsTheWholeDrawingOverTheWholeBitmap) {
    const struct {
        const char* name;
        QByteArray svg;
        QSize pixels;
    } cases[] = {
        {"3:1 at its rounded box", R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="100">)"
                                   R"(<rect width="300" height="100" fill="#00f"/></svg>)", {1024, 341}},
        {"1:3 at its rounded box", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="300">)"
                                   R"(<rect width="100" height="300" fill="#00f"/></svg>)", {341, 1024}},
        {"odd sides", R"(<svg xmlns="http://www.w3.org/2000/svg" width="301" height="97">)"
                      R"(<rect width="301" height="97" fill="#00f"/></svg>)", {1024, 329}},
        {"view box only", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 10">)"
                          R"(<rect width="30" height="10" fill="#00f"/></svg>)", {200, 66}},
        {"square stretched", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                             R"(<rect width="10" height="10" fill="#00f"/></svg>)", {40, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = render(write(QStringLiteral("opaque.svg"), c.svg), c.pixels);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.pixels);
        EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(test::seeThroughPixels(*image), 0);
        EXPECT_EQ(image->pixelColor(0, 0), QColor(0, 0, 255));
    }
}

TEST_F(SvgRasterizerTest, LeavesWhatTheDrawingDoesNotCoverTransparent) {
    // A square in the left half of a 2:1 drawing stays in the left half of a bitmap of the drawing's proportions.
    const QString path = write(QStringLiteral("half.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">
        <rect width="10" height="10" fill="#ff0000"/></svg>)");
    const auto image = render(path, QSize(40, 20));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelColor(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(image->pixelColor(19, 19), QColor(255, 0, 0));
    EXPECT_EQ(image->pixelColor(20, 0).alpha(), 0);
    EXPECT_EQ(image->pixelColor(39, 19).alpha(), 0);
    // A drawing without a natural size reaches from its origin as far as it draws: that box is stretched over the
    // bitmap, as librsvg's own converter draws it.
    const auto unsized = render(write(QStringLiteral("unsized.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg">
        <rect width="10" height="10" fill="#ff0000"/><rect x="10" y="10" width="10" height="10" fill="#0000ff"/></svg>)"),
                                QSize(40, 20));
    ASSERT_TRUE(unsized);
    EXPECT_EQ(unsized->pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(unsized->pixelColor(19, 9), QColor(255, 0, 0));
    EXPECT_EQ(unsized->pixelColor(20, 10), QColor(0, 0, 255));
    EXPECT_EQ(unsized->pixelColor(39, 19), QColor(0, 0, 255));
    EXPECT_EQ(unsized->pixelColor(30, 5).alpha(), 0);
    EXPECT_EQ(unsized->pixelColor(5, 15).alpha(), 0);
    // One that draws nothing is drawn as nothing.
    const auto empty = render(write(QStringLiteral("empty.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg"/>)"),
                              QSize(40, 20));
    ASSERT_TRUE(empty);
    EXPECT_EQ(test::seeThroughPixels(*empty), 40 * 20);
}

// Drawn as librsvg's own converter (rsvg-convert) draws the same drawing at the same size: filters that draw other
// elements of the drawing, drawings with a view box only, and drawings without any size, measured alike at every
// bitmap size.
TEST_F(SvgRasterizerTest, DrawsAsLibrsvgsOwnConverter) {
    const QByteArray open = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )";
    const QByteArray feImage = R"(<defs><circle id="r" cx="32" cy="32" r="20" fill="#f00"/></defs>)"
                               R"(<filter id="f" x="0" y="0" width="1" height="1"><feImage xlink:href="#r"/>)"
                               R"svg(<feOffset dx="8" dy="4"/></filter><rect width="64" height="64" filter="url(#f)"/>)svg";
    const QByteArray shapes = R"(<circle cx="50" cy="50" r="50" fill="#f0f"/><rect y="90" width="200" height="10" fill="#0f0"/>)";
    // Half the viewport's width and height, and a square beyond it: one picture, only scaled, at every size.
    const QByteArray percent = R"(<rect width="50%" height="50%" fill="#f00"/><rect x="10" y="10" width="10" height="10" fill="#00f"/>)";
    const struct {
        const char* name;
        QByteArray svg;
        QSize pixels;
    } cases[] = {
        {"an element drawn by a filter", open + R"(width="64" height="64">)" + feImage + "</svg>", {256, 256}},
        {"the same in a view box", open + R"(viewBox="0 0 64 64">)" + feImage + "</svg>", {300, 300}},
        {"the same without a size", open + ">" + feImage + "</svg>", {1024, 1024}},
        {"shapes without a size", open + ">" + shapes + "</svg>", {1024, 1024}},
        {"lengths in percent without a size", open + ">" + percent + "</svg>", {100, 100}},
        {"the same at other proportions", open + ">" + percent + "</svg>", {1000, 400}},
        {"stretched", open + R"(width="30" height="10">)" + shapes + "</svg>", {90, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("drawing.svg"), c.svg);
        const QImage expected = test::drawnByRsvgConvert(path, c.pixels);
        ASSERT_EQ(expected.size(), c.pixels);
        const std::optional<QImage> image = render(path, c.pixels);
        ASSERT_TRUE(image);
        EXPECT_GT(test::visiblePixels(expected), c.pixels.width() * c.pixels.height() / 10); // it draws the drawing
        EXPECT_EQ(test::pixelsDiffering(*image, expected), 0);
    }
}

TEST_F(SvgRasterizerTest, SizesItCannotDrawFailAlone) {
    const QString path = write(QStringLiteral("square.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
        <rect width="10" height="10" fill="#ff0000"/></svg>)");
    std::optional<SvgRasterizer> drawing = SvgRasterizer::open(path, 0);
    ASSERT_TRUE(drawing);
    EXPECT_FALSE(drawing->render(QSize(0, 10)));
    EXPECT_FALSE(drawing->render(QSize(70000, 1)));
    EXPECT_FALSE(drawing->refusal());
    EXPECT_TRUE(drawing->render(QSize(10, 10))); // the drawing itself is fine
    EXPECT_FALSE(SvgRasterizer::open(write(QStringLiteral("bad.svg"), "<svg"), 0));
    EXPECT_FALSE(SvgRasterizer::open(folder.filePath(QStringLiteral("missing.svg")), 0));
}

// A drawing librsvg refuses to draw is refused for every size: librsvg's reason is kept and told once.
TEST_F(SvgRasterizerTest, ADrawingLibrsvgRefusesFailsEverySize) {
    std::optional<SvgRasterizer> drawing = SvgRasterizer::open(write(QStringLiteral("deep.svg"), test::drawingLibrsvgRefuses()), 0);
    ASSERT_TRUE(drawing);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(drawing->render(QSize(64, 64)));
    EXPECT_FALSE(drawing->render(QSize(16, 16)));
    const QString told = QString::fromStdString(testing::internal::GetCapturedStdout());
    ASSERT_TRUE(drawing->refusal());
    EXPECT_FALSE(drawing->refusal()->isEmpty());
    EXPECT_EQ(told.count(QLatin1String("librsvg refused to draw")), 1) << told.toStdString();
    EXPECT_TRUE(told.contains(QLatin1String("deep.svg"))) << told.toStdString();
}

TEST_F(SvgRasterizerTest, FilesOutsideTheDrawingAreNeverLoaded) {
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString redPath = folder.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(redPath));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "png");

    const QByteArray wrapper = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
        width="10" height="10"><image width="10" height="10" xlink:href="%1"/></svg>)";
    const struct {
        const char* name;
        QByteArray reference;
        bool drawn;
    } cases[] = {
        {"relative file", "red.png", false},
        {"absolute file", QUrl::fromLocalFile(redPath).toEncoded(), false},
        {"inline data", "data:image/png;base64," + png.toBase64(), true},
    };
    for (const auto& c : cases) {
        const QString path = write(QStringLiteral("refers.svg"), QByteArray(wrapper).replace("%1", c.reference));
        const auto image = render(path, QSize(10, 10));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->pixelColor(5, 5).alpha(), c.drawn ? 255 : 0) << c.name;
    }
}

// Every other way a drawing can pull in another file: by inclusion, a style sheet, an external entity or a
// reference to another drawing. Each is shown to draw when the same content is inside the document.
TEST_F(SvgRasterizerTest, IncludesStyleSheetsAndEntitiesFromOutsideAreNeverLoaded) {
    const QString redSvg = write(QStringLiteral("red.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg"
        width="10" height="10"><rect id="r" width="10" height="10" fill="red"/></svg>)");
    const QString redCss = write(QStringLiteral("red.css"), ".r { fill: red }\n");
    const QString shape = write(QStringLiteral("shape.xml"), R"(<rect width="10" height="10" fill="red"/>)");
    const QByteArray open = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
        xmlns:xi="http://www.w3.org/2001/XInclude" width="10" height="10">)";
    const QByteArray absoluteSvg = QUrl::fromLocalFile(redSvg).toEncoded();
    const struct {
        const char* name;
        QByteArray document;
        bool drawn;
    } cases[] = {
        {"xinclude relative", open + R"(<xi:include href="red.svg"/></svg>)", false},
        {"xinclude absolute", open + R"(<xi:include href=")" + absoluteSvg + R"("/></svg>)", false},
        {"use of another file", open + R"(<use xlink:href="red.svg#r"/></svg>)", false},
        {"use of another file absolute", open + R"(<use xlink:href=")" + absoluteSvg + R"(#r"/></svg>)", false},
        {"use inside", open + R"(<defs><rect id="r" width="10" height="10" fill="red"/></defs><use xlink:href="#r"/></svg>)",
         true},
        {"style sheet import", open + R"(<style>@import url("red.css");</style><rect class="r" width="10" height="10" fill="none"/></svg>)",
         false},
        {"style sheet import absolute",
         open + R"(<style>@import url(")" + QUrl::fromLocalFile(redCss).toEncoded()
             + R"(");</style><rect class="r" width="10" height="10" fill="none"/></svg>)",
         false},
        {"style inside", open + R"(<style>.r { fill: red }</style><rect class="r" width="10" height="10" fill="none"/></svg>)",
         true},
        {"external entity",
         R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY shape SYSTEM ")" + QUrl::fromLocalFile(shape).toEncoded()
             + R"(">]>)" + open + "&shape;</svg>",
         false},
        {"internal entity",
         R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY shape '<rect width="10" height="10" fill="red"/>'>]>)" + open
             + "&shape;</svg>",
         true},
    };
    for (const auto& c : cases) {
        const auto image = render(write(QStringLiteral("refers.svg"), c.document), QSize(10, 10));
        if (c.drawn) {
            ASSERT_TRUE(image) << c.name;
            EXPECT_EQ(image->pixelColor(5, 5), QColor(Qt::red)) << c.name;
        } else {
            // Refusing the whole document is as safe as drawing it without the outside file.
            EXPECT_TRUE(!image || image->pixelColor(5, 5).alpha() == 0) << c.name;
        }
    }
}

TEST_F(SvgRasterizerTest, ImageSourceReadsSvgByContentAtItsNaturalSize) {
    const QByteArray svg = R"(<?xml version="1.0"?>
        <svg xmlns="http://www.w3.org/2000/svg" width="30" height="12"><rect width="30" height="12" fill="blue"/></svg>)";
    const auto source = ImageSource::open(write(QStringLiteral("drawing.txt"), svg));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->typeIdentifier(), types::svg);
    EXPECT_EQ(source->properties().pixelSize, QSize(30, 12));
    // Its decoding holds librsvg's share of the document beside the pixels.
    EXPECT_EQ(source->decodingBytes(), DecodeBudget::bytesFor(QSize(30, 12)) + images::svgDocumentBytes(svg));
    const auto image = source->decodeFirstImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(30, 12));
    EXPECT_EQ(image->pixelColor(15, 6), QColor(Qt::blue));

    // A fractional size rounds up, and the drawing still covers every pixel.
    const auto fractional = ImageSource::open(write(QStringLiteral("fraction.txt"), R"(<?xml version="1.0"?>
        <svg xmlns="http://www.w3.org/2000/svg" width="30.4" height="12"><rect width="30.4" height="12" fill="blue"/></svg>)"));
    ASSERT_TRUE(fractional);
    const auto covered = fractional->decodeFirstImage();
    ASSERT_TRUE(covered);
    EXPECT_EQ(covered->size(), QSize(31, 12));
    EXPECT_EQ(test::seeThroughPixels(*covered), 0);
}

// librsvg's share grows with the elements of a document, not only with its length: a closing tag is no element.
TEST(SvgDocumentBytes, CountElementsAndBytes) {
    const QByteArray groups = QByteArray("<svg>") + QByteArray("<g/>").repeated(1000) + "</svg>";
    const QByteArray paired = QByteArray("<svg>") + QByteArray("<g></g>").repeated(1000) + "</svg>";
    const QByteArray text = QByteArray("<svg><text>") + QByteArray(4000, 'x') + "</text></svg>";
    EXPECT_EQ(images::svgDocumentBytes(paired) - images::svgDocumentBytes(groups),
              images::svgDocumentBytes(QByteArray(3000, ' '))); // the same elements, 3000 bytes longer
    EXPECT_GT(images::svgDocumentBytes(groups), 10 * images::svgDocumentBytes(text) / 4);
    EXPECT_GE(images::svgDocumentBytes(groups), 1001 * 1000); // over a kilobyte an element
    EXPECT_EQ(images::svgDocumentBytes(QByteArray()), 0);
}

// A drawing is parsed only once the budget admits what librsvg will hold of it and the caller's largest render,
// in one admission, and holds that share while it lives.
TEST_F(SvgRasterizerTest, ADrawingHoldsItsShareOfTheDecodeBudget) {
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"/></svg>)";
    const QString path = write(QStringLiteral("held.svg"), svg);
    const qint64 document = images::svgDocumentBytes(svg);
    const qint64 render = DecodeBudget::bytesFor(QSize(64, 64));
    {
        DecodeBudget budget(qint64(1) << 40, 0); // every job large
        {
            const std::optional<SvgRasterizer> drawing = SvgRasterizer::open(path, render, budget);
            ASSERT_TRUE(drawing);
            EXPECT_EQ(budget.largeInFlight(), document + render);
        }
        EXPECT_EQ(budget.largeInFlight(), 0);
        EXPECT_EQ(SvgRasterizer::naturalSizeOf(path, budget), QSizeF(8, 8));
        EXPECT_EQ(budget.largeInFlight(), 0);
    }

    // With the budget taken, the drawing waits for it before it is read, then goes on.
    DecodeBudget budget(document + render, 0);
    std::optional<DecodeBudget::Ticket> taken = budget.admit(document + render);
    QFuture<bool> opened = QtConcurrent::run([&] {
        const std::optional<SvgRasterizer> drawing = SvgRasterizer::open(path, render, budget);
        return drawing && drawing->naturalSize() == QSizeF(8, 8) && budget.largeInFlight() == document + render;
    });
    ASSERT_TRUE(test::eventually([&] { return budget.waiting() == 1; }));
    EXPECT_FALSE(opened.isFinished());
    taken.reset();
    ASSERT_TRUE(test::eventually([&] { return opened.isFinished(); }));
    EXPECT_TRUE(opened.result());
    EXPECT_EQ(budget.largeInFlight(), 0);
}

} // namespace
} // namespace kv
