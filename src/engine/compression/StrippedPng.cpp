// SPDX-License-Identifier: MIT
#include "engine/compression/MetadataStripping.h"

#include "engine/conversion/PngChunks.h"

#include <QtEndian>

#include <algorithm>
#include <array>

namespace kv::stripping {
namespace {

// Ancillary chunks that shape the picture: transparency, how its colours are stated, its resolution and
// background, and the frames of an animation. Every other one (text, eXIf, time, programs' private chunks) goes.
bool keptAncillary(const QByteArray& type) {
    static constexpr std::array<const char*, 18> kept{"tRNS", "cHRM", "gAMA", "iCCP", "sBIT", "sRGB",
                                                      "cICP", "mDCV", "mDCv", "cLLI", "cLLi", "bKGD",
                                                      "hIST", "pHYs", "sPLT", "acTL", "fcTL", "fdAT"};
    return std::any_of(kept.begin(), kept.end(), [&](const char* name) { return type == name; });
}

bool isCritical(const QByteArray& type) { return type.size() == 4 && (uchar(type.at(0)) & 0x20) == 0; }

} // namespace

FilePieces strippedPng(const Reader& file, int orientation) {
    if (file.at(0, 8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        throw NotFollowed{};
    const QByteArray upright = orientationOnlyExif(orientation);
    Window window(file);
    FilePieces out;
    out.copy(0, 8);
    // A file that ends after a whole chunk without the closing one ends so again.
    for (qint64 at = 8; at < file.size();) {
        const QByteArray head = window.bytes(at, 8);
        const qint64 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4);
        if (length > 0x7FFFFFFF || length > file.size() - at - 12)
            throw NotFollowed{};
        const qint64 end = at + 12 + length;
        if (at == 8 && type != "IHDR")
            throw NotFollowed{};
        if (isCritical(type) || keptAncillary(type))
            out.copy(at, end - at);
        if (at == 8 && !upright.isEmpty()) // right after the header, where readers find it before the pixels
            out.append(png::chunk("eXIf", upright));
        if (type == "IEND") // anything after the end goes
            break;
        at = end;
    }
    return out;
}

} // namespace kv::stripping
