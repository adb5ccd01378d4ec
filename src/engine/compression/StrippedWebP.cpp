// SPDX-License-Identifier: MIT
#include "engine/compression/MetadataStripping.h"

#include <QtEndian>

#include <algorithm>
#include <array>

namespace kv::stripping {
namespace {

// The extended header's flags for the chunks that may go or come.
constexpr uchar exifFlag = 0x08;
constexpr uchar xmpFlag = 0x04;

// The chunks of the picture and its colour profile; EXIF, XMP and any unknown chunk go.
bool keptChunk(const QByteArray& fourcc) {
    static constexpr std::array<const char*, 6> kept{"ICCP", "ANIM", "ANMF", "ALPH", "VP8 ", "VP8L"};
    return std::any_of(kept.begin(), kept.end(), [&](const char* name) { return fourcc == name; });
}

QByteArray chunkHead(const char* fourcc, qint64 length) {
    QByteArray head(fourcc, 4);
    head.resize(8);
    qToLittleEndian(quint32(length), head.data() + 4);
    return head;
}

} // namespace

FilePieces strippedWebP(const Reader& file, int orientation) {
    const QByteArray riff = file.at(0, 12);
    if (!riff.startsWith("RIFF") || riff.mid(8) != "WEBP")
        throw NotFollowed{};
    // Whatever lies behind the RIFF container is no part of the picture and goes.
    const qint64 end = 8 + qint64(qFromLittleEndian<quint32>(riff.constData() + 4));
    if (end > file.size() || end < 12)
        throw NotFollowed{};
    bool changed = end < file.size();
    QByteArray header; // the extended header's chunk, its flags brought up to date below
    FilePieces body;
    bool exifPlaced = false;
    Window window(file);
    for (qint64 at = 12; at < end;) {
        const QByteArray head = window.bytes(at, 8);
        const QByteArray fourcc = head.left(4);
        const qint64 length = qFromLittleEndian<quint32>(head.constData() + 4);
        if (length > end - at - 8)
            throw NotFollowed{};
        const qint64 next = std::min(at + 8 + length + (length & 1), end); // a last odd chunk may lack its padding
        if (at == 12 && fourcc == "VP8X") {
            if (length < 10)
                throw NotFollowed{};
            header = file.at(at, next - at);
        } else if (at == 12 && fourcc != "VP8 " && fourcc != "VP8L") {
            throw NotFollowed{};
        } else if (keptChunk(fourcc)) {
            body.copy(at, next - at);
        } else {
            changed = true;
            // The orientation readers apply stays, in an EXIF chunk of its own where the old one was.
            const QByteArray upright = orientationOnlyExif(orientation);
            if (fourcc == "EXIF" && !exifPlaced && !upright.isEmpty()) {
                body.append(chunkHead("EXIF", upright.size()) + upright);
                exifPlaced = true;
            }
        }
        at = next;
    }
    FilePieces out;
    if (!changed) {
        out.copy(0, end);
        return out;
    }
    if (!header.isEmpty()) {
        uchar& flags = reinterpret_cast<uchar&>(header[8]);
        flags = uchar((flags & ~(exifFlag | xmpFlag)) | (exifPlaced ? exifFlag : 0));
    }
    QByteArray start = riff;
    qToLittleEndian(quint32(4 + header.size() + body.size()), start.data() + 4);
    out.append(start + header);
    out.append(body);
    return out;
}

} // namespace kv::stripping
