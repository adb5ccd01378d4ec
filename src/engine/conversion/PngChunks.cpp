// SPDX-License-Identifier: MIT
#include "engine/conversion/PngChunks.h"

#include <QtEndian>

#include <array>

namespace kv::png {

namespace {

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);

quint32 crc32(const QByteArray &bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray chunk(const char *type, const QByteArray &data) {
    QByteArray typeAndData = QByteArray(type, 4) + data;
    QByteArray out;
    out.resize(4);
    qToBigEndian(quint32(data.size()), out.data());
    out.append(typeAndData);
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(typeAndData), crc.data());
    out.append(crc);
    return out;
}

} // namespace

std::optional<QByteArray> withMetadata(const QByteArray &file, const QByteArray &exifBlock,
                                       const QByteArray &iccProfile) {
    if (!file.startsWith(kSignature))
        return std::nullopt;
    QByteArray out = kSignature;
    qsizetype at = kSignature.size();
    bool first = true;
    while (at + 12 <= file.size()) {
        const quint32 length = qFromBigEndian<quint32>(file.constData() + at);
        if (length > quint32(file.size() - at - 12))
            return std::nullopt;
        const QByteArray type = file.mid(at + 4, 4);
        const qsizetype size = 12 + qsizetype(length);
        if (first) {
            if (type != "IHDR")
                return std::nullopt;
            out.append(file.mid(at, size));
            if (!iccProfile.isEmpty()) {
                // Profile name, its terminator, compression method 0, then the zlib stream.
                out.append(chunk("iCCP", QByteArray("ICC Profile\0\0", 13) + qCompress(iccProfile).mid(4)));
            }
            if (!exifBlock.isEmpty())
                out.append(chunk("eXIf", exifBlock));
            first = false;
        } else {
            const bool superseded =
                (!exifBlock.isEmpty() && type == "eXIf")
                || (!iccProfile.isEmpty() && (type == "iCCP" || type == "sRGB" || type == "gAMA" || type == "cHRM"));
            if (!superseded)
                out.append(file.mid(at, size));
        }
        at += size;
        if (type == "IEND")
            return out;
    }
    return std::nullopt;
}

} // namespace kv::png
