// SPDX-License-Identifier: MIT
// Diagnostic lines quote names and bytes taken from files: whatever those hold, each line stays one line of
// printable text, and plain text and the markers stay as they are.
#include "platform/Log.h"
#include "platform/PathBytes.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Each case pairs a text with what printable() must turn it into.
TEST(LogLines, WhatIsNotPrintableIsEscaped) {
    struct Case {
        const char* what;
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {"plain", "Failed to generate hdpi: too large", "Failed to generate hdpi: too large"},
        {"markers and emoji", QString::fromUtf8("⚠️ ✅ ❌ 🔵 📷 é ß 漢"), QString::fromUtf8("⚠️ ✅ ❌ 🔵 📷 é ß 漢")},
        {"a replacement character stays", QString::fromUtf8("caf\ufffd"), QString::fromUtf8("caf\ufffd")},
        {"backslashes stay", "C:\\x41", "C:\\x41"},
        {"line breaks", "pngquant error: one\ntwo\r\n", "pngquant error: one\\ntwo\\r\\n"},
        {"tab", "a\tb", "a\\tb"},
        {"escape sequence", "chunk \x1b[2J\x1b]0;title\x07", "chunk \\x1b[2J\\x1b]0;title\\x07"},
        {"NUL and DEL", QString("a") + QChar(0) + "b\x7f", "a\\x00b\\x7f"},
        {"C1 controls (a chunk type read as Latin-1)", QString::fromLatin1("ty\x9b\x85"), "ty\\u009b\\u0085"},
        {"bytes that are not UTF-8", kv::pathFromBytes("bad\xff\xfe.png"), "bad\\xff\\xfe.png"},
        {"a lone surrogate of no byte", QString("x") + QChar(char16_t(0xD800)) + "y", "x\\ud800y"},
        {"direction overrides", QString::fromUtf8("gnp.\u202Eexe"), "gnp.\\u202eexe"},
        {"isolates and marks", QString::fromUtf8("a\u2066b\u2069c\u200Fd"), "a\\u2066b\\u2069c\\u200fd"},
        {"line and paragraph separators", QString::fromUtf8("a\u2028b\u2029"), "a\\u2028b\\u2029"},
    };
    // c.what names the failing case in the output.
    for (const Case& c : cases)
        EXPECT_EQ(kv::log::printable(c.text), c.shown) << c.what;
}

// The lines written are the escaped ones, each whole, on standard output.
TEST(LogLines, ALineWithAFilesBytesIsWrittenEscaped) {
    QTemporaryFile capture;
    ASSERT_TRUE(capture.open());
    // Flushes first so output already buffered does not land in the capture file.
    std::fflush(stdout);
    // Keeps the real standard output so it can be restored afterwards.
    const int saved = ::dup(STDOUT_FILENO);
    // From here, file descriptor 1 is the temporary file, so both log calls below write into it.
    ASSERT_GE(::dup2(capture.handle(), STDOUT_FILENO), 0);
    kv::log::line(QStringLiteral("Passed over in a.png: 1 chunk(s) (the largest \x1b[31mRED\n)"));
    // typed writes the Skipped marker's bytes, a space, the tag in brackets, then the escaped
    // name.
    kv::log::typed(kv::log::Marker::Skipped, "BatchRenameService", kv::pathFromBytes("name \xff"));
    // Flushes again so the two lines reach the file before descriptor 1 is pointed back.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // Rewinds to read what was written from the start.
    capture.seek(0);
    // Each call ends in one real newline, and the newline inside the first text is escaped, so the
    // output is exactly two lines.
    EXPECT_EQ(capture.readAll(), QByteArray("Passed over in a.png: 1 chunk(s) (the largest \\x1b[31mRED\\n)\n"
                                            "\xe2\x9a\xa0\xef\xb8\x8f [BatchRenameService] name \\xff\n"));
}

} // namespace
