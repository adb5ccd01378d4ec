// SPDX-License-Identifier: MIT
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/SvgRasterizer.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QUrl>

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
        const auto size = SvgRasterizer::naturalSize(write(QStringLiteral("a.svg"), c.svg));
        ASSERT_TRUE(size) << c.name;
        EXPECT_EQ(*size, c.size) << c.name;
    }
    EXPECT_FALSE(SvgRasterizer::naturalSize(write(QStringLiteral("b.svg"), "not xml at all")));
    EXPECT_FALSE(SvgRasterizer::naturalSize(write(QStringLiteral("c.svg"), "")));
    EXPECT_FALSE(SvgRasterizer::naturalSize(folder.filePath(QStringLiteral("missing.svg"))));
}

TEST_F(SvgRasterizerTest, RendersFittedOnTransparentBackground) {
    const QString path = write(QStringLiteral("square.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
        <rect width="10" height="10" fill="#ff0000"/></svg>)");
    const auto image = SvgRasterizer::render(path, QSize(40, 20));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(40, 20));
    EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
    // The square sits in the middle 20 x 20; the sides stay transparent.
    EXPECT_EQ(image->pixelColor(20, 10), QColor(255, 0, 0));
    EXPECT_EQ(image->pixelColor(2, 10).alpha(), 0);
    EXPECT_EQ(image->pixelColor(37, 10).alpha(), 0);
    EXPECT_FALSE(SvgRasterizer::render(path, QSize(0, 10)));
    EXPECT_FALSE(SvgRasterizer::render(path, QSize(70000, 1)));
    EXPECT_FALSE(SvgRasterizer::render(write(QStringLiteral("bad.svg"), "<svg"), QSize(10, 10)));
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
        const auto image = SvgRasterizer::render(path, QSize(10, 10));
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
        const auto image = SvgRasterizer::render(write(QStringLiteral("refers.svg"), c.document), QSize(10, 10));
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
    const auto image = source->decodeFirstImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(30, 12));
    EXPECT_EQ(image->pixelColor(15, 6), QColor(Qt::blue));
}

} // namespace
} // namespace kv
