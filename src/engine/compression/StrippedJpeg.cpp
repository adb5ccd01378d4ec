// SPDX-License-Identifier: MIT
#include "engine/compression/MetadataStripping.h"

#include "engine/jpeg/JpegCodec.h"

#include <QtEndian>

#include <cstring>

namespace kv::stripping {
namespace {

const QByteArray exifHeader("Exif\0\0", 6);

bool isApplication(uchar marker) { return marker >= 0xE0 && marker <= 0xEF; }

// Segments that carry no picture but are kept: JFIF's (its density), the colour profile's chunks and Adobe's
// (it says how the samples are coded).
bool keptApplication(uchar marker, const QByteArray& start) {
    return (marker == 0xE0 && start.startsWith(QByteArray("JFIF\0", 5)))
           || (marker == 0xE2 && start.startsWith(QByteArray("ICC_PROFILE\0", 12)))
           || (marker == 0xEE && start.startsWith("Adobe"));
}

// Where the coded data that starts at `from` ends: at the first marker that is neither a stuffed 0xFF nor a
// restart marker (a fill byte before a marker belongs to it). The file's size when none follows. Read through the
// walk's window, which then holds what follows: however many scans, each byte is read once.
qint64 endOfCodedData(Window& window, qint64 size, qint64 from) {
    for (qint64 at = from; at < size;) {
        // Two bytes at least until the file's last, so that the byte after any 0xFF is in hand.
        const QByteArrayView block = window.from(at, std::min<qint64>(2, size - at));
        // Looked at up to the last byte but one, unless the file ends with the block.
        const qsizetype end = at + block.size() < size ? block.size() - 1 : block.size();
        qsizetype i = 0;
        while (i < end) {
            const void* found = std::memchr(block.data() + i, 0xFF, size_t(end - i));
            if (!found) {
                i = end;
                break;
            }
            i = static_cast<const char*>(found) - block.data();
            if (i + 1 >= block.size())
                break;
            const uchar next = uchar(block.at(i + 1));
            if (next == 0xFF) {
                ++i; // a fill byte; the marker, if any, is further on
                continue;
            }
            if (next != 0x00 && (next < 0xD0 || next > 0xD7))
                return at + i;
            i += 2;
        }
        at += std::max<qsizetype>(i, 1);
    }
    return size;
}

} // namespace

FilePieces strippedJpeg(const Reader& file) {
    if (file.at(0, 2) != QByteArray("\xFF\xD8", 2))
        throw NotFollowed{};
    Window window(file);
    FilePieces out;
    out.copy(0, 2);
    bool exifSeen = false;
    qint64 at = 2;
    while (at < file.size()) {
        // Bytes between segments are damage that decoders pass over on their way to the next marker, a 0xFF 0x00
        // pair among them: they go. Kept, they would stand where they never were (right after the start marker,
        // once a segment before them goes), and no reader knows a JPEG by that start.
        qint64 marker = at;
        uchar code = 0;
        for (;; marker += 2) {
            while (marker < file.size() && window.byteAt(marker) != 0xFF)
                ++marker;
            while (marker + 1 < file.size() && window.byteAt(marker + 1) == 0xFF)
                ++marker;
            if (marker + 1 >= file.size())
                break;
            code = window.byteAt(marker + 1);
            if (code != 0x00)
                break;
        }
        if (marker + 1 >= file.size()) { // no end marker: the file ends as it did
            out.copy(at, file.size() - at);
            break;
        }
        if (code == 0xD9) { // the end: anything after it (another picture, a program's trailer) goes
            out.copy(marker, 2);
            break;
        }
        if ((code >= 0xD0 && code <= 0xD7) || code == 0x01) { // markers without a length
            out.copy(marker, 2);
            at = marker + 2;
            continue;
        }
        if (code == 0xD8)
            throw NotFollowed{};
        const qint64 length = qFromBigEndian<quint16>(window.bytes(marker + 2, 2).constData());
        if (length < 2)
            throw NotFollowed{};
        const qint64 end = marker + 2 + length;
        if (end > file.size())
            throw NotFollowed{};
        if (code == 0xDA) { // a scan: its header, then its coded data up to the next marker
            out.copy(marker, end - marker);
            at = endOfCodedData(window, file.size(), end);
            out.copy(end, at - end);
            continue;
        }
        if (code == 0xFE || isApplication(code)) {
            const QByteArray start = window.bytes(marker + 4, std::min<qint64>(length - 2, 16));
            if (keptApplication(code, start)) {
                out.copy(marker, end - marker);
            } else if (code == 0xE1 && !exifSeen && start.startsWith(exifHeader)) {
                // The orientation decoders apply is the first EXIF segment's; it stays, on its own.
                exifSeen = true;
                const QByteArray exif = window.bytes(marker + 4 + exifHeader.size(), length - 2 - exifHeader.size());
                const QByteArray upright = orientationOnlyExif(jpeg::exifOrientation(exif));
                if (!upright.isEmpty()) {
                    QByteArray segment("\xFF\xE1\0\0", 4);
                    qToBigEndian(quint16(2 + exifHeader.size() + upright.size()), segment.data() + 2);
                    out.append(segment + exifHeader + upright);
                }
            }
        } else {
            out.copy(marker, end - marker);
        }
        at = end;
    }
    return out;
}

} // namespace kv::stripping
