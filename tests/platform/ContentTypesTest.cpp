// SPDX-License-Identifier: MIT
#include "platform/ContentTypes.h"
#include "support/SvgFixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Extensions match regardless of case ("x.PNG", "a.b.Svg"), only the last suffix counts, and a dot
// in a folder name is no extension; anything unmatched falls back to "public.data".
TEST(ContentTypes, TypeByFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"x.png", "public.png"},          {"x.PNG", "public.png"},         {"x.jpg", "public.jpeg"},
        {"x.jpeg", "public.jpeg"},        {"x.heic", "public.heic"},       {"x.heif", "public.heif"},
        {"x.webp", "org.webmproject.webp"}, {"x.tif", "public.tiff"},      {"x.tiff", "public.tiff"},
        {"x.bmp", "com.microsoft.bmp"},   {"x.ico", "com.microsoft.ico"},  {"x.svg", "public.svg-image"},
        {"x.svgz", "public.svg-image"},   {"x.gif", "com.compuserve.gif"}, {"a.b.Svg", "public.svg-image"},
        {"x.unknownext", "public.data"},  {"noextension", "public.data"},  {"/some/folder.png/file", "public.data"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(contentTypeForFileName(QString::fromUtf8(name)), QLatin1String(type)) << name;
}

// With a path that exists, the type still follows the name. A folder gets its own type, and a path
// that does not exist gives a result that tests false rather than "public.data".
TEST(ContentTypes, TypeOfExistingFile) {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("drawing.svg")));
    // The file stays empty, so its content names nothing and the ".svg" name must decide.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(contentTypeOfFile(file.fileName()), QStringLiteral("public.svg-image"));
    EXPECT_EQ(contentTypeOfFile(folder.path()), QStringLiteral("public.folder"));
    EXPECT_FALSE(contentTypeOfFile(folder.filePath(QStringLiteral("missing.svg"))));
}

// Encodes a 4×4 red picture into memory with Qt's own writer, so each format's header is the real
// one a library writes rather than hand-typed bytes.
QByteArray qtFile(const char* format) {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

QByteArray ftyp(const char* brand) {
    // Lengths are given because of the embedded zero bytes, which would end a plain C string
    // early. 8 + 4 brand bytes + 12 = 24, the 0x18 in the leading size field, so the brand must be
    // exactly four characters.
    return QByteArray("\0\0\0\x18" "ftyp", 8) + brand + QByteArray("\0\0\0\0mif1heic", 12);
}

// imageTypeOfData sees only bytes, and an empty expected type means no image. Real signatures sit
// beside near misses: a drawing inside a page, a root that only begins with "svg", text opening
// with "BM", another RIFF kind, and a box whose main brand is "isom" though "mif1" and "heic"
// follow it.
TEST(ContentTypes, ImageTypeByContent) {
    const std::pair<const char*, QByteArray> cases[] = {
        {"public.png", qtFile("png")},
        {"public.jpeg", qtFile("jpeg")},
        {"com.microsoft.bmp", qtFile("bmp")},
        {"com.microsoft.ico", qtFile("ico")},
        {"public.tiff", qtFile("tiff")},
        {"public.tiff", QByteArray("MM\0*\0\0\0\x08", 8)},
        {"com.compuserve.gif", QByteArray("GIF89a\x01\0\x01\0", 10)},
        {"org.webmproject.webp", QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16)},
        {"public.heic", ftyp("heic")},
        {"public.heic", ftyp("heix")},
        {"public.heif", ftyp("mif1")},
        {"public.avif", ftyp("avif")},
        {"public.svg-image", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)"},
        {"public.svg-image", "\xEF\xBB\xBF  <?xml version=\"1.0\"?>\n<!-- c -->\n<svg width=\"1\">"},
        {"public.svg-image", "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x\">\n<svg>"},
        {"", "<html><body><svg></svg></body></html>"},
        {"", "<?xml version=\"1.0\"?><svgfoo/>"},
        {"", "BM this is text that starts like a bitmap"},
        {"", QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16)},
        {"", ftyp("isom")},
        {"", "plain text"},
        {"", {}},
    };
    // Only the first 24 bytes go into a failure message, enough to tell the cases apart without
    // dumping long data.
    for (const auto& [type, bytes] : cases)
        EXPECT_EQ(imageTypeOfData(bytes), QLatin1String(type)) << bytes.left(24).toStdString();
}

// A gzip-compressed drawing is told by what the start of the stream inflates to, judged as a plain drawing's
// head is: other compressed content, a stream cut or damaged before the drawing's root, one whose data is not
// deflated, or a root past the first 4 KiB inflated is no image; a stream that inflates far further is judged by
// its head alone.
TEST(ContentTypes, GzipCompressedDrawingByContent) {
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)";
    const QByteArray declared = "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n" + svg;
    // A drawing whose text compresses poorly: a stream cut halfway holds its start whole.
    QByteArray words;
    // Seeded at 1 and stepped as a 32-bit linear congruential sequence, the seed's bits from 16 up
    // choose one of 26 letters. The first letter is (1 >> 16) % 26 = 0, 'a', and letters are added
    // until there are 20000.
    for (quint32 seed = 1; words.size() < 20000; seed = seed * 1103515245 + 12345)
        words.append(char('a' + (seed >> 16) % 26));
    // chopped(2) drops the "/>" so the root stays open; the letters then follow as a comment
    // before a closing tag, so "... height=\"4\"/>" becomes "... height=\"4\"><!-- ".
    const QByteArray longDrawing = svg.chopped(2) + "><!-- " + words + " --></svg>";
    const QByteArray longCompressed = test::gzipped(longDrawing);
    // The root starts at byte 4 + 5000 + 3 = 5007, past the 4096 inflated bytes that are looked
    // at.
    const QByteArray afterLongComment = "<!--" + QByteArray(5000, 'c') + "-->" + svg;
    // A gzip header is ten bytes, so the first 6 bytes of this stream end inside it and the first
    // 10 end just after it.
    const QByteArray whole = test::gzipped(svg);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* type;
    } cases[] = {
        {"drawing", whole, "public.svg-image"},
        {"drawing after a declaration", test::gzipped(R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg"/>)"),
         "public.svg-image"},
        {"drawing after a declaration and a comment", test::gzipped(declared), "public.svg-image"},
        {"drawing cut after its root", longCompressed.left(longCompressed.size() / 2), "public.svg-image"},
        {"the head of a stream that inflates far past what is looked at",
         test::gzippedDrawingWithSpaces(1 << 20).left(4096), "public.svg-image"},
        {"text", test::gzipped("just some words, no drawing"), ""},
        {"a short text", test::gzipped("plain text"), ""},
        {"a page holding a drawing", test::gzipped("<html><body>" + svg + "</body></html>"), ""},
        {"a page holding an empty drawing", test::gzipped("<html><body><svg></svg></body></html>"), ""},
        {"cut inside its header", whole.left(6), ""},
        {"cut after its header", whole.left(10), ""},
        {"damaged after its header", whole.left(10) + QByteArray(64, '\xFF'), ""},
        {"a drawing's text stored, not deflated", QByteArray("\x1F\x8B\x08\0\0\0\0\0\0\x03<svg not deflated", 27), ""},
        {"root past the first 4 KiB inflated", test::gzipped(afterLongComment), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imageTypeOfData(c.bytes), QLatin1String(c.type)) << c.name;
    // A plain drawing's head is judged by as much.
    EXPECT_EQ(imageTypeOfData(afterLongComment.left(4096)), QString());
}

// imageTypeOfFileContent reads the bytes and ignores the name, while contentTypeOfFile lets a
// known extension win over content.
TEST(ContentTypes, ContentDecidesOverName) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qtFile("png"));
    file.close();
    EXPECT_EQ(imageTypeOfFileContent(path), QStringLiteral("public.png"));
    EXPECT_EQ(contentTypeOfFile(path), QStringLiteral("public.jpeg")); // the name decides a known extension

    // Without a known extension, the content names the type.
    for (const auto& [name, type] : {std::pair{"drawing", "public.svg-image"}, std::pair{"notes.xyz", "public.data"}}) {
        QFile other(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        // The file's name picks its bytes: a bare SVG root for "drawing", and plain words for
        // "notes.xyz", which content cannot type.
        other.write(QByteArray(name) == "drawing" ? "<svg xmlns=\"http://www.w3.org/2000/svg\"/>" : "words");
        other.close();
        EXPECT_EQ(contentTypeOfFile(other.fileName()), QLatin1String(type)) << name;
    }
    // A missing file yields an empty string, the same as content that names no image.
    EXPECT_EQ(imageTypeOfFileContent(folder.filePath(QStringLiteral("missing.png"))), QString());
}

// A camera's raw photo is typed by its name, though most are TIFF files inside: no tool takes one for a TIFF. Only a
// name that says nothing (no extension, or one no one knows) leaves the type to the content.
TEST(ContentTypes, CameraRawPhotosAreKnownByName) {
    QTemporaryDir folder;
    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        {"photo.dng", "com.adobe.raw-image"},       {"L1000001.DNG", "com.adobe.raw-image"},
        {"DSC_0001.NEF", "com.nikon.raw-image"},    {"IMG_0001.CR2", "com.canon.cr2-raw-image"},
        {"IMG_0001.cr3", "com.canon.cr3-raw-image"}, {"DSC00001.ARW", "com.sony.arw-raw-image"},
        {"P1010001.ORF", "com.olympus.raw-image"},  {"IMGP0001.PEF", "com.pentax.raw-image"},
        {"SAM_0001.SRW", "com.samsung.raw-image"},  {"_DSF0001.RAF", "com.fuji.raw-image"},
        {"P1000001.RW2", "com.panasonic.rw2-raw-image"},
        {"scan", "public.tiff"},                    {"scan.scan", "public.tiff"},
        {"scan.tif", "public.tiff"},
    };
    for (const auto& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Every file gets the same eight header bytes, which the extensionless "scan" shows
        // content detection takes for TIFF; only the name then tells the raw types apart.
        file.write(QByteArray("II*\0\x08\0\0\0", 8));
        file.close();
        const QString type = QString::fromLatin1(c.type);
        EXPECT_EQ(contentTypeOfFile(path), type) << c.name;
        // The expected flag comes from the table: every row but the "public.tiff" ones is a raw
        // type.
        EXPECT_EQ(isCameraRawType(type), type != QLatin1String("public.tiff")) << c.name;
        EXPECT_TRUE(conformsToImage(type)) << c.name;
    }
    EXPECT_FALSE(isCameraRawType(QStringLiteral("public.data")));
}

// Concrete types, the general "public.image" and the MIME form "image/png" all conform.
// "PUBLIC.PNG" does not, so type names are matched with their case, unlike the extensions in
// TypeByFileName.
TEST(ContentTypes, ConformanceToImage) {
    for (const char* type : {"public.png", "public.jpeg", "public.heic", "public.heif", "org.webmproject.webp",
                             "public.tiff", "com.microsoft.bmp", "com.microsoft.ico", "public.svg-image",
                             "com.compuserve.gif", "public.image", "image/png"})
        EXPECT_TRUE(conformsToImage(QString::fromLatin1(type))) << type;
    for (const char* type : {"public.data", "public.folder", "com.adobe.pdf", "public.plain-text", "", "PUBLIC.PNG"})
        EXPECT_FALSE(conformsToImage(QString::fromLatin1(type))) << type;
}

} // namespace
} // namespace kv
