// SPDX-License-Identifier: MIT
#include "rename/NativePath.h"

#include "platform/PathBytes.h"

namespace kv {
namespace {

constexpr char16_t kRawByteBase = 0xDC00; // + the byte, for bytes 0x80-0xFF (as the platform's path bytes)

// A raw byte is a low surrogate without its high half (a pair's low half can fall in the same range).
bool isRawByteAt(const QString& text, qsizetype i) {
    const char16_t unit = text[i].unicode();
    return unit >= 0xDC80 && unit <= 0xDCFF && (i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode()));
}

// `text` with every raw byte replaced by what `replacement` gives for it.
template <typename Replacement> QString replacingRawBytes(const QString& text, Replacement replacement) {
    if (!carriesRawBytes(text))
        return text;
    QString out = text;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isRawByteAt(text, i))
            out[i] = replacement(uchar(text[i].unicode() - kRawByteBase));
    return out;
}

} // namespace

QString pathOfUrl(const QUrl& url) {
    if (!url.isLocalFile())
        return {};
    // The encoded path keeps each byte the URL names; toLocalFile() would decode them as UTF-8 and lose some.
    QString path = pathFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    if (!url.host().isEmpty())
        path.prepend(QStringLiteral("//") + url.host());
    return path;
}

QString shownName(const QString& name) {
    return replacingRawBytes(name, [](uchar) { return QChar(QChar::ReplacementCharacter); });
}

} // namespace kv
