// SPDX-License-Identifier: MIT
#include "engine/conversion/PngChunks.h"

#include <QtEndian>

#include <zlib.h>

namespace kv::png {

namespace {

// The eight bytes every PNG file starts with; withMetadata checks for them and copies them to its
// output unchanged.
const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);

} // namespace

// The length field counts only the data, not the type or the checksum: four bytes of data give a
// 16-byte chunk. `type` must point at four readable bytes.
QByteArray chunk(const char *type, const QByteArray &data) {
    QByteArray typeAndData = QByteArray(type, 4) + data;
    QByteArray out;
    out.resize(4);
    qToBigEndian(quint32(data.size()), out.data());
    out.append(typeAndData);
    // PNG checksums a chunk's type and data with the same CRC-32 as zlib.
    const auto *bytes = reinterpret_cast<const Bytef *>(typeAndData.constData());
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32_z(0, bytes, size_t(typeAndData.size()))), crc.data());
    out.append(crc);
    return out;
}

std::optional<QByteArray> withMetadata(const QByteArray &file, const QByteArray &exifBlock,
                                       const QByteArray &iccProfile, const QByteArray &colourChunks,
                                       const QByteArray &cicp) {
    // With a profile or colour chunks to add, every existing colour statement is dropped, even
    // when only colour chunks replace an old iCCP.
    const bool restated = !iccProfile.isEmpty() || !colourChunks.isEmpty();
    if (!file.startsWith(kSignature))
        return std::nullopt;
    QByteArray out = kSignature;
    qsizetype at = kSignature.size();
    bool first = true;
    // Twelve bytes of length, type and checksum frame each chunk, so a shorter tail ends the walk
    // and yields nothing.
    while (at + 12 <= file.size()) {
        const quint32 length = qFromBigEndian<quint32>(file.constData() + at);
        // Comparing against what is left after the framing rejects a length that would run past
        // the end.
        if (length > quint32(file.size() - at - 12))
            return std::nullopt;
        const QByteArray type = file.mid(at + 4, 4);
        const qsizetype size = 12 + qsizetype(length);
        if (first) {
            if (type != "IHDR")
                return std::nullopt;
            out.append(file.mid(at, size));
            // Before any palette and the pixels, as the format wants every colour statement.
            if (!cicp.isEmpty())
                out.append(chunk("cICP", cicp));
            if (!iccProfile.isEmpty()) {
                // Profile name, its terminator, compression method 0, then the zlib stream.
                out.append(chunk("iCCP", QByteArray("ICC Profile\0\0", 13) + qCompress(iccProfile).mid(4)));
            } else {
                out.append(colourChunks);
            }
            if (!exifBlock.isEmpty())
                out.append(chunk("eXIf", exifBlock));
            first = false;
        } else {
            const bool superseded =
                (!exifBlock.isEmpty() && type == "eXIf") || (!cicp.isEmpty() && type == "cICP")
                || (restated && (type == "iCCP" || type == "sRGB" || type == "gAMA" || type == "cHRM"));
            if (!superseded)
                out.append(file.mid(at, size));
        }
        at += size;
        // Anything after IEND is left out; a file without IEND yields nothing.
        if (type == "IEND")
            return out;
    }
    return std::nullopt;
}

QByteArray colourChunksAtGamma22(const QByteArray &colourChunks) {
    for (qsizetype at = 0; at + 12 <= colourChunks.size();) {
        const qsizetype size = 12 + qsizetype(qFromBigEndian<quint32>(colourChunks.constData() + at));
        if (colourChunks.mid(at + 4, 4) == "cHRM") {
            QByteArray gamma(4, '\0');
            // gAMA stores gamma times 100000: 100000 / 2.2 = 45454.5, rounded to 45455.
            qToBigEndian(quint32(45455), gamma.data());
            return chunk("gAMA", gamma) + colourChunks.mid(at, size);
        }
        at += size;
    }
    // No cHRM chunk means the caller adds no colour chunks.
    return {};
}

} // namespace kv::png
