// SPDX-License-Identifier: MIT
#include "platform/Localization.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

TEST(Localization, KnownKeyShowsItsTextAndMissingKeyShowsTheKey) {
    // kv::L returns the English text stored for a key.
    EXPECT_EQ(kv::L("error_cannot_read_image"), QString("The image could not be read."));
    // A key with no text comes back unchanged, not empty; the next test relies on this to spot
    // missing keys.
    EXPECT_EQ(kv::L("no_such_key_anywhere"), QString("no_such_key_anywhere"));
}

// Every key the code names (L("..."), qtTrId("...") or QT_TRID_NOOP("...")) has an English text.
TEST(Localization, EveryKeyInTheCodeHasAnEnglishText) {
    // Only literal keys of lowercase letters, digits and underscores passed as the sole argument
    // are found; \b stops names such as XL( from matching.
    static const QRegularExpression use(QStringLiteral(R"re(\b(?:L|qtTrId|QT_TRID_NOOP)\("([a-z0-9_]+)"\))re"));
    QSet<QString> missing;
    int seen = 0;
    // KV_SOURCE_DIR comes from the build; every .cpp and .h under src is read, in all subfolders.
    QDirIterator it(QStringLiteral(KV_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& m : use.globalMatch(text)) {
            ++seen;
            const QString key = m.captured(1);
            if (kv::L(key) == key)
                missing.insert(key);
        }
    }
    // Guards against a pattern or path that finds nothing, which would let the empty check pass
    // without testing anything.
    EXPECT_GT(seen, 0);
    // On failure, the message lists the missing keys, comma-separated.
    EXPECT_TRUE(missing.isEmpty()) << QStringList(missing.values()).join(", ").toStdString();
}
