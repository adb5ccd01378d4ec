// SPDX-License-Identifier: MIT
#include "engine/compression/MetadataStripping.h"

#include <QtEndian>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kv::stripping {
namespace {

struct Box {
    QByteArray type;
    qint64 at = 0;
    qint64 content = 0; // where its content starts, after the header
    qint64 end = 0;
};

// The box at `at`, which must end by `limit`.
Box boxAt(const Reader& file, qint64 at, qint64 limit) {
    const QByteArray head = file.at(at, 8);
    Box box{head.mid(4), at, at + 8, 0};
    const quint64 size = qFromBigEndian<quint32>(head.constData());
    if (size == 1) {
        const quint64 large = qFromBigEndian<quint64>(file.at(at + 8, 8).constData());
        box.content = at + 16;
        if (large < 16 || large > quint64(limit - at))
            throw NotFollowed{};
        box.end = at + qint64(large);
    } else if (size == 0) {
        box.end = limit;
    } else {
        if (size < 8 || size > quint64(limit - at))
            throw NotFollowed{};
        box.end = at + qint64(size);
    }
    return box;
}

std::optional<Box> childBox(const Reader& file, const Box& parent, qint64 firstChild, const char* type) {
    for (qint64 at = firstChild; at + 8 <= parent.end;) {
        const Box box = boxAt(file, at, parent.end);
        if (box.type == type)
            return box;
        at = box.end;
    }
    return std::nullopt;
}

// Reads the numbers of a box's content in order; NotFollowed past its end.
class Cursor {
public:
    explicit Cursor(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    quint64 number(int size) {
        if (size == 0)
            return 0;
        if (m_at + size > m_bytes.size())
            throw NotFollowed{};
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | uchar(m_bytes.at(m_at + i));
        m_at += size;
        return value;
    }
    QByteArray text() { // up to its terminating zero, which is passed
        const qsizetype zero = m_bytes.indexOf('\0', m_at);
        if (zero < 0)
            throw NotFollowed{};
        const QByteArray value = m_bytes.mid(m_at, zero - m_at);
        m_at = zero + 1;
        return value;
    }
    QByteArray fourcc() {
        if (m_at + 4 > m_bytes.size())
            throw NotFollowed{};
        m_at += 4;
        return m_bytes.mid(m_at - 4, 4);
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

// What an item's data becomes: `head`, then `fill` up to `tail`, which ends it; only as much of them as fits.
struct Blank {
    QByteArray head;
    char fill = '\0';
    QByteArray tail;
};

Blank emptyExif() {
    // No offset to the TIFF header, which follows at once: big-endian, one empty directory.
    return {QByteArray("\0\0\0\0MM\0*\0\0\0\x08\0\0\0\0\0\0", 18), '\0', {}};
}

Blank emptyXmp() {
    return {QByteArray(R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/"/>)"), ' ',
            QByteArray(R"(<?xpacket end="w"?>)")};
}

struct Extent {
    qint64 at = 0; // in the file
    qint64 length = 0;
    qint64 within = 0; // where it starts in the item's data
    const Blank* blank = nullptr;
    qint64 itemLength = 0;
};

// The part [from, from + length) of an item's data of `itemLength` bytes blanked as `blank` says; all fill when
// the head and tail do not both fit.
void appendBlank(FilePieces& out, const Blank& blank, qint64 itemLength, qint64 from, qint64 length) {
    const bool fits = blank.head.size() + blank.tail.size() <= itemLength;
    const QByteArray head = fits ? blank.head : QByteArray();
    const QByteArray tail = fits ? blank.tail : QByteArray();
    const qint64 tailStart = itemLength - tail.size();
    const qint64 to = from + length;
    if (from < head.size())
        out.append(head.mid(from, std::min<qint64>(to, head.size()) - from));
    const qint64 fillFrom = std::max<qint64>(from, head.size());
    out.fill(std::min(to, tailStart) - fillFrom, blank.fill);
    if (to > tailStart) {
        const qint64 tailFrom = std::max(from, tailStart);
        out.append(tail.mid(tailFrom - tailStart, to - tailFrom));
    }
}

// The top-level boxes of the given type: where the file's coded data lies.
std::vector<Box> topLevelBoxes(const Reader& file, const char* type) {
    std::vector<Box> found;
    for (qint64 at = 0; at + 8 <= file.size();) {
        const Box box = boxAt(file, at, file.size());
        if (box.type == type)
            found.push_back(box);
        at = box.end;
    }
    return found;
}

// Whether [at, at + length) lies inside the content of one of `boxes`.
bool insideContentOf(const std::vector<Box>& boxes, qint64 at, qint64 length) {
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const Box& box) { return at >= box.content && length <= box.end - at; });
}

} // namespace

FilePieces strippedHeif(const Reader& file) {
    const Box root{{}, 0, 0, file.size()};
    const std::optional<Box> meta = childBox(file, root, 0, "meta");
    FilePieces out;
    if (!meta) {
        out.copy(0, file.size());
        return out;
    }
    const qint64 children = meta->content + 4; // a full box: version and flags first
    const std::optional<Box> iinf = childBox(file, *meta, children, "iinf");
    const std::optional<Box> iloc = childBox(file, *meta, children, "iloc");
    const std::optional<Box> idat = childBox(file, *meta, children, "idat");
    const std::optional<Box> pitm = childBox(file, *meta, children, "pitm");

    // The items that hold metadata: EXIF, and XMP (stored as XML of its own content type). An item told of
    // twice, once as something else, or that is the picture itself, is not laid out as any writer lays one out.
    static const Blank exif = emptyExif();
    static const Blank xmp = emptyXmp();
    std::map<quint64, const Blank*> blanks;
    std::set<quint64> described;
    std::set<quint64> otherItems;
    if (iinf) {
        Cursor info(file.at(iinf->content, iinf->end - iinf->content));
        const int version = int(info.number(1));
        info.number(3);
        const qint64 firstEntry = iinf->content + 4 + (version == 0 ? 2 : 4);
        for (qint64 at = firstEntry; at + 8 <= iinf->end;) {
            const Box infe = boxAt(file, at, iinf->end);
            at = infe.end;
            if (infe.type != "infe")
                continue;
            Cursor entry(file.at(infe.content, infe.end - infe.content));
            const int entryVersion = int(entry.number(1));
            entry.number(3);
            const quint64 id = entry.number(entryVersion >= 3 ? 4 : 2);
            entry.number(2); // protection
            const QByteArray type = entryVersion >= 2 ? entry.fourcc() : QByteArray("mime");
            entry.text(); // name
            const QByteArray contentType = type == "mime" ? entry.text() : QByteArray();
            if (!described.insert(id).second)
                throw NotFollowed{};
            if (type == "Exif")
                blanks[id] = &exif;
            else if (contentType.startsWith("application/rdf+xml"))
                blanks[id] = &xmp;
        }
    }
    if (pitm) {
        Cursor primary(file.at(pitm->content, pitm->end - pitm->content));
        const int version = int(primary.number(1));
        primary.number(3);
        if (blanks.count(primary.number(version == 0 ? 2 : 4)))
            throw NotFollowed{};
    }
    if (blanks.empty() || !iloc) {
        out.copy(0, file.size());
        return out;
    }

    // Blanked data lies in the file's media data, or the meta box's own data box, and nothing else's data lies
    // on it: never over the boxes that lay the file out, nor over the picture.
    const std::vector<Box> mediaData = topLevelBoxes(file, "mdat");
    std::vector<Extent> extents;
    std::vector<std::pair<qint64, qint64>> keptData;
    std::set<quint64> located;
    Cursor locations(file.at(iloc->content, iloc->end - iloc->content));
    const int version = int(locations.number(1));
    locations.number(3);
    const quint64 sizes = locations.number(1);
    const int offsetSize = int(sizes >> 4), lengthSize = int(sizes & 15);
    const quint64 moreSizes = locations.number(1);
    const int baseOffsetSize = int(moreSizes >> 4), indexSize = version >= 1 ? int(moreSizes & 15) : 0;
    const quint64 items = locations.number(version < 2 ? 2 : 4);
    quint64 extentsSeen = 0; // fields of no bytes make extents of no bytes: they are counted
    for (quint64 i = 0; i < items; ++i) {
        const quint64 id = locations.number(version < 2 ? 2 : 4);
        const int method = version >= 1 ? int(locations.number(2) & 15) : 0;
        const quint64 reference = locations.number(2);
        const quint64 base = locations.number(baseOffsetSize);
        const quint64 count = locations.number(2);
        extentsSeen += count;
        if (extentsSeen > FilePieces::largestCount || !located.insert(id).second)
            throw NotFollowed{};
        const auto blank = blanks.find(id);
        // Data made of other items' data might be made of what is blanked.
        if (method > 1 && blank == blanks.end())
            throw NotFollowed{};
        qint64 within = 0;
        std::vector<Extent> mine;
        for (quint64 e = 0; e < count; ++e) {
            locations.number(indexSize);
            const quint64 offset = locations.number(offsetSize);
            quint64 length = locations.number(lengthSize);
            // Data in another file, or made of other items, holds nothing of this file's.
            if (reference != 0 || method > 1)
                continue;
            const qint64 start = method == 1 ? (idat ? idat->content : -1) : 0;
            const qint64 limit = method == 1 ? (idat ? idat->end : -1) : file.size();
            if (start < 0 || base > quint64(limit - start) || offset > quint64(limit - start) - base)
                throw NotFollowed{};
            const qint64 at = start + qint64(base + offset);
            if (length == 0) // to the end of the data
                length = quint64(limit - at);
            if (length > quint64(limit - at))
                throw NotFollowed{};
            if (blank == blanks.end()) {
                keptData.emplace_back(at, at + qint64(length));
                continue;
            }
            const bool inData = method == 1 ? insideContentOf({*idat}, at, qint64(length))
                                            : insideContentOf(mediaData, at, qint64(length));
            if (!inData)
                throw NotFollowed{};
            mine.push_back({at, qint64(length), within, blank->second, 0});
            within += qint64(length);
        }
        for (Extent& extent : mine) {
            extent.itemLength = within;
            extents.push_back(extent);
        }
    }

    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.at < b.at; });
    std::sort(keptData.begin(), keptData.end());
    auto keptAt = keptData.begin();
    qint64 keptEnd = 0; // the furthest end of the kept data that starts before the extent in hand
    qint64 at = 0;
    for (const Extent& extent : extents) {
        if (extent.at < at) // two items' data overlapping: no file is laid out so
            throw NotFollowed{};
        for (; keptAt != keptData.end() && keptAt->first < extent.at + extent.length; ++keptAt)
            keptEnd = std::max(keptEnd, keptAt->second);
        if (keptEnd > extent.at)
            throw NotFollowed{};
        out.copy(at, extent.at - at);
        appendBlank(out, *extent.blank, extent.itemLength, extent.within, extent.length);
        at = extent.at + extent.length;
    }
    out.copy(at, file.size() - at);
    return out;
}

} // namespace kv::stripping
