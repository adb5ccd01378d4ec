// SPDX-License-Identifier: MIT
// The engine bench command writes its outputs onto an exFAT drive through FUSE, which has neither hard links nor
// a rename that refuses a taken name: compressing and converting into a folder, converting in place of the
// original, and generating a dummy file all work there, a taken name is never replaced, and nothing temporary or
// reserved is left on the drive.
#include "platform/ChildProcess.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageTypes.h"
#include "support/ExfatMount.h"
#include "support/TestFiles.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

QByteArray jpeg() {
    QImage image(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(5 * x, 7 * y, 120));
    return encodeImage(image, types::jpeg, EncodeOptions{}).value_or(QByteArray());
}

class KvengineOnExfat : public ::testing::Test {
protected:
    void SetUp() override {
        if (!drive.isMounted())
            GTEST_SKIP() << drive.whyNot().toStdString();
        ASSERT_TRUE(home.isValid());
        picture = jpeg();
        ASSERT_FALSE(picture.isEmpty());
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            test::writeFile(at(name), picture);
    }
    QString at(const QString& name) const { return drive.path() + QLatin1Char('/') + name; }

    // The outcome line of the one input (or file) of a run.
    QJsonObject run(const QStringList& arguments) const {
        ChildProcess::Options options;
        options.wallClockLimit = std::chrono::minutes(2); // only a hang reaches it
        options.extraEnvironment.insert("XDG_DATA_HOME", home.filePath("data"));
        const ChildProcess::Result result = ChildProcess::run(KV_BUILD_DIR "/bench/kvengine", arguments, options);
        EXPECT_EQ(result.outcome, ChildProcess::Outcome::Exited) << result.standardError.toStdString();
        for (const QByteArray& line : result.standardOutput.split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.contains(QLatin1String("ok")))
                return object;
        }
        ADD_FAILURE() << "no outcome: " << result.standardOutput.toStdString() << result.standardError.toStdString();
        return {};
    }
    static QString outputOf(const QJsonObject& outcome) {
        EXPECT_TRUE(outcome.value(QLatin1String("ok")).toBool()) << QJsonDocument(outcome).toJson().toStdString();
        return outcome.value(QLatin1String("output")).toString();
    }
    // Every file on the drive that is hidden or empty: a temporary or a reservation left behind.
    QStringList leftBehind() const {
        QStringList found;
        for (QDirIterator it(drive.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QFileInfo file(it.next());
            if (file.fileName().startsWith(QLatin1Char('.')) || file.size() == 0)
                found << file.filePath();
        }
        return found;
    }

    test::ExfatMount drive;
    QTemporaryDir home;
    QByteArray picture;
};

// Run twice into the same folder: the first run takes the planned name, the second the next free one, and the
// first output stays as it was.
TEST_F(KvengineOnExfat, OutputsIntoAFolderTakeTheNextFreeNameAndReplaceNone) {
    const struct {
        const char* what;
        QStringList arguments;
        QString first;
        QString second;
        qint64 size; // 0: any size but empty
    } runs[] = {
        {"compress", {"compress", at("a.jpg"), "--out", at("out")}, at("out/a.jpg"), at("out/a 2.jpg"), 0},
        {"convert", {"convert", at("a.jpg"), "--to", "WebP", "--out", at("out")}, at("out/a.webp"), at("out/a 2.webp"), 0},
        {"dummy", {"dummy", "--format", "TXT", "--size", "1000", "--out", at("d")}, {}, {}, 1000},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        const QString first = outputOf(run(r.arguments));
        EXPECT_TRUE(r.first.isEmpty() || first == r.first) << first.toStdString();
        const QByteArray firstBytes = test::readFile(first);
        EXPECT_FALSE(firstBytes.isEmpty());
        EXPECT_TRUE(r.size == 0 || firstBytes.size() == r.size) << firstBytes.size();

        const QString second = outputOf(run(r.arguments));
        EXPECT_TRUE(r.second.isEmpty() || second == r.second) << second.toStdString();
        EXPECT_NE(second, first);
        EXPECT_FALSE(test::readFile(second).isEmpty());
        EXPECT_EQ(test::readFile(first), firstBytes) << "the first output was replaced";
    }
    EXPECT_EQ(test::readFile(at("a.jpg")), picture);
    EXPECT_EQ(leftBehind(), QStringList());
}

// In place of the original: the new file takes its name beside it and the original goes; where that name is
// taken, the entry fails whole and both files stay.
TEST_F(KvengineOnExfat, ConvertingInPlaceOfTheOriginalNeverReplacesATakenName) {
    const QString converted = outputOf(run({"convert", at("b.jpg"), "--to", "PNG", "--replace"}));
    EXPECT_EQ(converted, at("b.png"));
    EXPECT_EQ(QImage(converted).size(), QSize(48, 32));
    EXPECT_FALSE(QFileInfo::exists(at("b.jpg")));

    test::writeFile(at("C.PNG"), "somebody's file"); // the drive ignores letter case: c.png is taken
    const QJsonObject refused = run({"convert", at("c.jpg"), "--to", "PNG", "--replace"});
    EXPECT_FALSE(refused.value(QLatin1String("ok")).toBool(true));
    EXPECT_FALSE(refused.value(QLatin1String("error")).toString().contains(QLatin1String(".kv-")))
        << "the error names a temporary";
    EXPECT_EQ(test::readFile(at("c.jpg")), picture);
    EXPECT_EQ(test::readFile(at("C.PNG")), QByteArray("somebody's file"));
    EXPECT_EQ(leftBehind(), QStringList());
}

} // namespace
