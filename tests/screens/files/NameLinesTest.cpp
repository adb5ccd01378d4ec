// SPDX-License-Identifier: MIT
#include "screens/files/rename/Fonts.h"
#include "screens/files/rename/RenameCells.h"
#include "widgets/Appearance.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

// A name laid out in a width breaks after a separator ("_", "-", ".", a space) or before its extension's dot:
// never inside a number or the extension, and a word without separators only where no line could hold it. Each
// line takes as much as fits. Widths are counted in characters of a monospaced face.
TEST(NameLines, BreakAfterSeparatorsNeverInsideANumberOrTheExtension) {
    const QFont font = kv::renameui::monospaced(kv::textStyles::body());
    ASSERT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
    const QFontMetricsF metrics(font);
    const qreal character = metrics.horizontalAdvance(QLatin1Char('x'));
    const QString accented = QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301");
    struct Case {
        QString name;
        int characters;
        QStringList lines;
    };
    const Case cases[] = {
        {"scan_0001.png", 20, {"scan_0001.png"}},
        {"scan_0001.png", 13, {"scan_0001.png"}},
        {"scan_0001.png", 12, {"scan_0001", ".png"}},
        {"scan_0001.png", 8, {"scan_", "0001.png"}},
        {"scan_0001.png", 6, {"scan_", "0001", ".png"}},
        {"photo.jpeg", 7, {"photo", ".jpeg"}},
        {"IMG_20240517_143255.jpg", 16, {"IMG_20240517_", "143255.jpg"}},
        {"IMG_20240517_143255.jpg", 9, {"IMG_", "20240517_", "143255", ".jpg"}},
        {"Urlaub_Sommer_2024_Strand.jpg", 16, {"Urlaub_Sommer_", "2024_Strand.jpg"}},
        {"report-v12345.pdf", 10, {"report-", "v12345.pdf"}},
        {"2024.05.17 summit.png", 12, {"2024.05.17 ", "summit.png"}},
        // A space at the end of a line takes no room there.
        {"Holiday photo 12.jpg", 13, {"Holiday photo ", "12.jpg"}},
        // A word that no line holds breaks where the line is full, between letters.
        {"Sonnenuntergang.jpg", 8, {"Sonnenun", "tergang", ".jpg"}},
        {"IMG_Sonnenuntergang_7.jpg", 10, {"IMG_Sonnen", "untergang_", "7.jpg"}},
        // ... and beside a number rather than inside it.
        {"IMG20240517.jpg", 10, {"IMG", "20240517", ".jpg"}},
        // A number or an extension wider than a line: only then between any two characters.
        {"20240517143255.jpg", 8, {"20240517", "143255", ".jpg"}},
        {"a.verylongextension", 6, {"a", ".veryl", "ongext", "ension"}},
        // Never inside a character: an accent stays on its letter.
        {accented + ".txt", 4, {accented.left(8), accented.mid(8), ".txt"}},
        // No room at all: one character a line, none lost.
        {"ab_1", 0, {"a", "b", "_", "1"}},
        // A dot first or last is no extension's.
        {".hidden_file", 8, {".hidden_", "file"}},
        {"ends_with.", 6, {"ends_", "with."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " in " + std::to_string(c.characters) + " characters");
        const QStringList lines = kv::renameui::nameLines(c.name, metrics, c.characters * character + 0.25);
        EXPECT_EQ(lines.join(QStringLiteral("|")).toStdString(), c.lines.join(QStringLiteral("|")).toStdString());
        EXPECT_EQ(lines.join(QString()), c.name) << "every character, once, in order";
    }
}

// The height a name takes is that of the lines it breaks into, however many that is.
TEST(NameLines, TheHeightFollowsTheLinesUsed) {
    const QFont font = kv::textStyles::body();
    const QFontMetricsF metrics(font);
    const QString name = QStringLiteral("IMG_20240517_143255.jpg");
    const auto width = [&metrics](const char* text) { return metrics.horizontalAdvance(QLatin1String(text)) + 1; };
    const struct {
        qreal width;
        qsizetype fewest;
        qsizetype most;
    } cases[] = {{width("IMG_20240517_143255.jpg"), 1, 1}, {width("IMG_20240517_"), 2, 2}, {width("20240517_"), 3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const qsizetype lines = kv::renameui::nameLines(name, metrics, c.width).size();
        EXPECT_GE(lines, c.fewest);
        EXPECT_LE(lines, c.most);
        EXPECT_DOUBLE_EQ(kv::renameui::wrappedHeight(name, font, c.width), qreal(lines) * metrics.lineSpacing());
    }
}

} // namespace
