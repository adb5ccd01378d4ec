// SPDX-License-Identifier: MIT
#include "workflows/FileItem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using kv::FileItem;
using kv::ProcessingStatus;

namespace {

// One stored entry, with a hole punched in it by each case.
QByteArray entry(const QString& replace = {}, const QString& with = {}) {
    // The base entry holds every key the decoder requires, with pending status. Each case swaps
    // one substring of it for another text, so the entry is sound except for that single change.
    QString json = QStringLiteral(
        R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"a.png","path":"/p/a.png","sourceURLPath":"/p/a.png","size":10,"status":{"type":"pending"}})");
    if (!replace.isEmpty()) {
        // Checks the case itself: a replace text that is absent would leave the entry sound, and
        // the case would then test nothing. The stream output names the missing text.
        EXPECT_TRUE(json.contains(replace)) << replace.toStdString();
        json.replace(replace, with);
    }
    // Wraps the one object in a JSON array, because decodeFileList reads a list and not a single
    // object.
    return ("[" + json + "]").toUtf8();
}

// Every case must make decodeFileList reject the whole list with nullopt rather than return a
// shorter list; each broken entry differs from the sound one in exactly one point, so a rejection
// can be traced to that point.
TEST(FileListCodec, RejectsUnreadableListsAsAWhole) {
    struct Case {
        const char* what;
        QByteArray json;
    } cases[] = {
        {"not JSON", "[{"},
        {"top level object", "{}"},
        {"element not an object", "[1]"},
        {"missing id", entry(R"("id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427",)", "")},
        {"missing sourceURLPath", entry(R"("sourceURLPath":"/p/a.png",)", "")},
        {"null name", entry(R"("name":"a.png")", R"("name":null)")},
        {"id braces", entry("\"1B4E28BA-2FA1-11D2-883F-0016D3CCA427\"", "\"{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}\"")},
        {"id nil", entry("1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "00000000-0000-0000-0000-000000000000")},
        {"id not uuid", entry("1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "photo-1")},
        {"id number", entry("\"1B4E28BA-2FA1-11D2-883F-0016D3CCA427\"", "7")},
        {"size as string", entry(R"("size":10)", R"("size":"10")")},
        {"size fraction", entry(R"("size":10)", R"("size":10.5)")},
        {"size negative", entry(R"("size":10)", R"("size":-1)")},
        {"size 2^63", entry(R"("size":10)", R"("size":9223372036854775808)")},
        {"size huge exponent", entry(R"("size":10)", R"("size":1e300)")},
        {"outputSize as string", entry(R"("size":10)", R"("size":10,"outputSize":"12")")},
        {"relative path", entry(R"("path":"/p/a.png")", R"("path":"p/a.png")")},
        {"relative output path", entry(R"("size":10)", R"("size":10,"outputPath":"out.png")")},
        {"status not object", entry(R"({"type":"pending"})", R"("pending")")},
        {"status type number", entry(R"({"type":"pending"})", R"({"type":1})")},
        {"failed without error", entry(R"({"type":"pending"})", R"({"type":"failed"})")},
        {"failed error not string", entry(R"({"type":"pending"})", R"({"type":"failed","error":3})")},
        {"one bad entry among good ones",
         entry().chopped(1) + "," + entry(R"("name":"a.png",)", "").mid(1)},
    };
    // For the last case, chopped(1) drops the first array's closing bracket and mid(1) drops the
    // second's opening one. The result is a two-element array whose second entry has no "name".
    for (const Case& c : cases)
        EXPECT_EQ(kv::decodeFileList(c.json), std::nullopt) << c.what;
}

// Shows what the decoder tolerates. "processing", unknown words and wrongly cased words all read
// as pending, extra keys are ignored, a lower-case id is accepted, and explicit nulls for the
// optional fields are accepted.
TEST(FileListCodec, ReadsWhatIsSound) {
    struct Case {
        const char* what;
        QByteArray json;
        ProcessingStatus status;
    } cases[] = {
        {"pending", entry(), ProcessingStatus::pending()},
        {"processing reads as pending", entry("pending", "processing"), ProcessingStatus::pending()},
        {"unknown word", entry("pending", "paused"), ProcessingStatus::pending()},
        {"wrong case", entry("pending", "Completed"), ProcessingStatus::pending()},
        {"completed", entry("pending", "completed"), ProcessingStatus::completed()},
        {"failed empty message", entry(R"({"type":"pending"})", R"({"type":"failed","error":""})"),
         ProcessingStatus::failed("")},
        {"extra keys", entry(R"({"type":"pending"})", R"({"type":"completed","extra":[1]},"more":true)"),
         ProcessingStatus::completed()},
        {"lower-case id", entry("1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "1b4e28ba-2fa1-11d2-883f-0016d3cca427"),
         ProcessingStatus::pending()},
        {"null optionals", entry(R"("size":10)", R"("size":10,"outputSize":null,"outputPath":null)"),
         ProcessingStatus::pending()},
    };
    for (const Case& c : cases) {
        const auto items = kv::decodeFileList(c.json);
        ASSERT_TRUE(items.has_value()) << c.what;
        // Each case is a single entry, so any result with a different length points at the
        // decoder, not at the case.
        ASSERT_EQ(items->size(), 1) << c.what;
        EXPECT_EQ(items->front().status, c.status) << c.what;
        // None of the cases supplies an outputSize, and an explicit null must also read as absent
        // rather than as zero.
        EXPECT_EQ(items->front().outputSize, std::nullopt) << c.what;
    }
    // 9223372036854775807 is the int64 maximum and decodes exactly. The "size 2^63" rejection case
    // is one above it, so these two pin the upper edge.
    const auto largest = kv::decodeFileList(entry(R"("size":10)", R"("size":9223372036854775807)"));
    ASSERT_TRUE(largest.has_value());
    EXPECT_EQ(largest->front().size, std::numeric_limits<std::int64_t>::max());
}

// Encodes four entries covering unset optionals, set optionals, non-ASCII text with quotes, and
// the processing state. It checks the written JSON directly, then decodes it back and compares.
TEST(FileListCodec, RoundTripAndWrittenForm) {
    // The name is not passed in; the round trip below shows forFile takes it from the last path
    // component, space included.
    FileItem fresh = FileItem::forFile("/home/u/Pictures/a b.png", 1234);
    FileItem done = FileItem::forFile("/home/u/x.jpg", 9223372036854775807LL);
    done.status = ProcessingStatus::completed();
    done.outputSize = 77;
    done.outputPath = "/home/u/Documents/Kestrovane/x.jpg";
    done.originalFormat = "JPEG";
    done.targetFormat = "WebP";
    // A non-ASCII path, size zero, and a message with embedded quotes exercise the encoder's
    // escaping.
    FileItem failed = FileItem::forFile("/tmp/é.png", 0);
    failed.status = ProcessingStatus::failed("Café \"broken\"");
    FileItem running = FileItem::forFile("/tmp/r.png", 5);
    running.status = ProcessingStatus::processing();

    const QByteArray json = kv::encodeFileList({fresh, done, failed, running});
    // The encoded list is compact, with no line breaks.
    EXPECT_FALSE(json.contains('\n'));
    const QJsonArray array = QJsonDocument::fromJson(json).array();
    // QJsonObject::keys() returns keys in sorted order, so this compares the key set. An entry
    // with no output or formats writes none of those keys.
    EXPECT_EQ(array[0].toObject().keys(),
              (QStringList{"id", "name", "path", "size", "sourceURLPath", "status"}));
    // The id is written without braces and in upper case, the form the decoder's "id braces" case
    // rejects otherwise.
    EXPECT_EQ(array[0].toObject()["id"].toString(), fresh.id.toString(QUuid::WithoutBraces).toUpper());
    // The running entry is written with type "pending", so a stored list never shows a job as
    // still running.
    EXPECT_EQ(array[3].toObject()["status"].toObject()["type"].toString(), QString("pending"));

    const auto back = kv::decodeFileList(json);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 4);
    EXPECT_EQ((*back)[0].id, fresh.id);
    EXPECT_EQ((*back)[0].name, QString("a b.png"));
    EXPECT_EQ((*back)[1].size, done.size);
    EXPECT_EQ((*back)[1].outputSize, 77);
    EXPECT_EQ((*back)[1].outputPath, done.outputPath);
    EXPECT_EQ((*back)[1].targetFormat, QString("WebP"));
    EXPECT_EQ((*back)[2].status, failed.status);
    // Because processing is written as pending, the round trip is not an identity for that one
    // state.
    EXPECT_EQ((*back)[3].status, ProcessingStatus::pending());

    // An empty list encodes as "[]" and decodes to an empty list, not to nullopt.
    EXPECT_EQ(kv::encodeFileList({}), QByteArray("[]"));
    const auto empty = kv::decodeFileList("[]");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

// Equality compares both the kind and, for failed, the message text.
TEST(ProcessingStatus, Equality) {
    EXPECT_EQ(ProcessingStatus::pending(), ProcessingStatus::pending());
    EXPECT_EQ(ProcessingStatus::failed("x"), ProcessingStatus::failed("x"));
    EXPECT_NE(ProcessingStatus::failed("x"), ProcessingStatus::failed("y"));
    // A failed status with an empty message still differs from pending, so the kind alone
    // separates them.
    EXPECT_NE(ProcessingStatus::failed(""), ProcessingStatus::pending());
    EXPECT_NE(ProcessingStatus::processing(), ProcessingStatus::pending());
    // Composed and decomposed é are the same text.
    EXPECT_EQ(ProcessingStatus::failed(QString::fromUtf8("caf\xC3\xA9")),
              ProcessingStatus::failed(QString::fromUtf8("cafe\xCC\x81")));
}

} // namespace
