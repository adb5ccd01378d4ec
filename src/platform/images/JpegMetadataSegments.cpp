// SPDX-License-Identifier: MIT
#include "platform/images/JpegMetadataSegments.h"

#include "platform/PlatformError.h"
#include "platform/UserFiles.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>

namespace kv::images {
namespace {

constexpr uchar markerStart = 0xFF;
constexpr uchar startOfImage = 0xD8;
constexpr uchar endOfImage = 0xD9;
constexpr uchar startOfScan = 0xDA;
constexpr uchar app1 = 0xE1;
constexpr uchar app2 = 0xE2;

// A chunk's sequence number is one byte, so a profile has at most 255 of them; its bytes are bounded too.
constexpr int maxIccChunks = 255;
constexpr qsizetype maxIccBytes = qsizetype(16) << 20;

const QByteArrayView exifSignature("Exif\0\0", 6);
const QByteArrayView iccSignature("ICC_PROFILE\0", 12);

// Markers that stand alone, without a length: the restart markers, the start marker and TEM.
bool standsAlone(uchar marker) {
    return (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01;
}

// The frame headers: SOF0-3, 5-7, 9-11, 13-15 (0xC4, 0xC8 and 0xCC are tables and a reserved code).
bool isFrameHeader(uchar marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The file's bytes already in memory.
struct InMemory {
    const QByteArray& bytes;
    QByteArrayView at(qint64 offset, qint64 length) const {
        if (offset >= bytes.size())
            return {};
        return QByteArrayView(bytes).sliced(offset, std::min<qint64>(length, bytes.size() - offset));
    }
};

// A file read a window at a time: the small segments of a long header come from one read, a large segment
// that is not needed is never read.
struct InFile {
    userfiles::OpenFile& file;
    QByteArray window;
    qint64 windowStart = 0;
    static constexpr qint64 windowSize = qint64(1) << 16;

    QByteArrayView at(qint64 offset, qint64 length) {
        if (offset < windowStart || offset + length > windowStart + window.size()) {
            window = file.readAt(offset, std::max(length, windowSize));
            windowStart = offset;
        }
        const qint64 from = offset - windowStart;
        if (from >= window.size())
            return {};
        return QByteArrayView(window).sliced(from, std::min<qint64>(length, window.size() - from));
    }
};

struct IccChunks {
    std::array<QByteArray, maxIccChunks + 1> chunks; // by sequence number; [0] unused
    QByteArray declaredCounts;
    int count = 0;
    qsizetype bytes = 0;

    // `body` is an APP2 segment without its marker and length.
    void add(QByteArrayView body) {
        if (body.size() <= 14 || !body.startsWith(iccSignature) || count >= maxIccChunks
            || bytes + body.size() > maxIccBytes)
            return;
        const int sequence = uchar(body[12]);
        if (sequence < 1 || !chunks[size_t(sequence)].isNull())
            return;
        chunks[size_t(sequence)] = body.sliced(14).toByteArray();
        declaredCounts.append(body[13]);
        ++count;
        bytes += body.size();
    }

    QByteArray profile() const {
        if (count == 0 || std::any_of(declaredCounts.begin(), declaredCounts.end(),
                                      [&](char declared) { return uchar(declared) != count; }))
            return {};
        QByteArray profile;
        for (int i = 1; i <= count; ++i) {
            if (chunks[size_t(i)].isNull())
                return {};
            profile += chunks[size_t(i)];
        }
        // A profile starts with its own size; one that disagrees is damaged.
        if (profile.size() < 4)
            return {};
        const quint32 declaredSize = quint32(uchar(profile[0])) << 24 | quint32(uchar(profile[1])) << 16
                                     | quint32(uchar(profile[2])) << 8 | quint32(uchar(profile[3]));
        return declaredSize == quint32(profile.size()) ? profile : QByteArray();
    }
};

// Walks the header from the start marker to the first scan. Each step reads a marker and, for a segment kept,
// its body: the work grows with the number of segments, once.
template <typename Source>
JpegMetadataSegments scan(Source& source) {
    JpegMetadataSegments found;
    QByteArray exif;
    QByteArray frame;
    IccChunks icc;
    qint64 at = 2;
    for (;;) {
        const QByteArrayView marker = source.at(at, 4);
        if (marker.size() < 2 || uchar(marker[0]) != markerStart)
            break; // the end of the bytes, or damage: what was found so far stands
        const uchar code = uchar(marker[1]);
        if (code == markerStart) { // a fill byte before the marker
            ++at;
            continue;
        }
        if (code == startOfScan || code == endOfImage)
            break;
        if (standsAlone(code)) {
            at += 2;
            continue;
        }
        if (marker.size() < 4)
            break;
        const qint64 length = qint64(uchar(marker[2])) << 8 | uchar(marker[3]);
        if (length < 2)
            break;
        const bool wanted = (code == app1 && exif.isEmpty()) || code == app2 || (isFrameHeader(code) && frame.isEmpty());
        if (wanted) {
            const QByteArrayView segment = source.at(at, 2 + length);
            if (segment.size() < 2 + length)
                break;
            const QByteArrayView body = segment.sliced(4);
            if (code == app2)
                icc.add(body);
            else if (code == app1 && body.startsWith(exifSignature))
                exif = segment.toByteArray();
            else if (code != app1)
                frame = segment.toByteArray();
        }
        at += 2 + length;
    }
    found.header = QByteArray("\xFF\xD8", 2) + exif + frame + QByteArray("\xFF\xD9", 2);
    found.iccProfile = icc.profile();
    return found;
}

} // namespace

bool startsAsJpeg(const QByteArray& head) {
    return head.size() >= 3 && uchar(head[0]) == markerStart && uchar(head[1]) == startOfImage
           && uchar(head[2]) == markerStart;
}

JpegMetadataSegments jpegMetadataSegments(const QByteArray& fileBytes) {
    if (!startsAsJpeg(fileBytes))
        return {};
    InMemory source{fileBytes};
    return scan(source);
}

std::optional<JpegMetadataSegments> jpegMetadataSegments(const QString& path) {
    try {
        userfiles::OpenFile file(path);
        InFile source{file, {}, 0};
        if (!startsAsJpeg(source.at(0, 3).toByteArray()))
            return std::nullopt;
        return scan(source);
    } catch (const PlatformError&) {
        return std::nullopt;
    }
}

} // namespace kv::images
