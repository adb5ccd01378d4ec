// SPDX-License-Identifier: MIT
#include "engine/compression/MetadataStripping.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace kv::stripping {
namespace {

// The tags of the first directory that stay: those that lay out and code its picture, its colours (the colour
// profile among them), orientation and resolution. Names, dates, programs, descriptions, GPS and EXIF
// directories, XMP, IPTC, geographic tags and any unknown tag go.
bool keptTag(quint16 tag) {
    static constexpr std::array<quint16, 63> kept{
        254,   255,   256,   257,   258,   259,   262,   263,   264,   265,   266,   273,   274,
        277,   278,   279,   280,   281,   282,   283,   284,   290,   291,   292,   293,   296,
        301,   317,   318,   319,   320,   321,   322,   323,   324,   325,   332,   333,   334,
        336,   338,   339,   340,   341,   347,   512,   513,   514,   515,   517,   518,   519,
        520,   521,   529,   530,   531,   532,   32995, 32996, 32997, 32998, 34675};
    return std::binary_search(kept.begin(), kept.end(), tag);
}

// Tags whose values are offsets of further directories: sub-pictures, EXIF, GPS and interoperability.
bool pointsToDirectories(quint16 tag, quint16 type) {
    return tag == 330 || tag == 34665 || tag == 34853 || tag == 40965 || type == 13 || type == 18;
}

// The tags giving where a directory's picture data lies and how long each piece is: strips, tiles, and the JPEG
// stream of an old-style JPEG picture (EXIF thumbnails are stored so).
constexpr std::array<std::pair<quint16, quint16>, 3> dataTags{{{273, 279}, {324, 325}, {513, 514}}};

// Values read at a time.
constexpr quint64 blockValues = 65536;

int typeBytes(quint16 type) {
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 0;
    }
}

struct Entry {
    quint16 tag = 0;
    quint16 type = 0;
    quint64 count = 0;
    QByteArray raw; // the whole entry as stored
};

struct Directory {
    qint64 offset = 0;
    qint64 bytes = 0;
    std::vector<Entry> entries;
    quint64 next = 0;
};

const Entry* entryOf(const std::vector<Entry>& entries, quint16 tag) {
    for (const Entry& e : entries) {
        if (e.tag == tag)
            return &e;
    }
    return nullptr;
}

// Stretches of the file, sorted and apart.
class Stretches {
public:
    void add(qint64 from, qint64 length) {
        if (length <= 0)
            return;
        // Pieces of data one after another (strips, mostly) make one stretch.
        if (!m_added.empty() && m_added.back().second == from) {
            m_added.back().second = from + length;
            return;
        }
        // Scattered beyond any real file's count: its structure is not followed.
        if (m_added.size() >= FilePieces::largestCount)
            throw NotFollowed{};
        m_added.emplace_back(from, from + length);
    }
    // Sorts and joins what was added; call once, before remove().
    void settle() {
        std::sort(m_added.begin(), m_added.end());
        for (const auto& [from, to] : m_added) {
            if (!m_settled.empty() && from <= std::prev(m_settled.end())->second)
                std::prev(m_settled.end())->second = std::max(std::prev(m_settled.end())->second, to);
            else
                m_settled.emplace_hint(m_settled.end(), from, to);
        }
        m_added.clear();
    }
    // Takes [from, from + length) out, in steps of the count's logarithm however the removals are ordered: a
    // file's strips may be listed backwards.
    void remove(qint64 from, qint64 length) {
        if (length <= 0)
            return;
        const qint64 to = from + length;
        auto it = m_settled.upper_bound(from);
        if (it != m_settled.begin() && std::prev(it)->second > from)
            --it;
        while (it != m_settled.end() && it->first < to) {
            const auto [start, end] = *it;
            it = m_settled.erase(it);
            if (start < from)
                m_settled.emplace_hint(it, start, from);
            if (end > to) {
                m_settled.emplace_hint(it, to, end);
                break;
            }
        }
    }
    const std::map<qint64, qint64>& settled() const { return m_settled; }

private:
    std::vector<std::pair<qint64, qint64>> m_added;
    std::map<qint64, qint64> m_settled; // from -> to
};

class Tiff {
public:
    explicit Tiff(const Reader& file) : m_file(file) {
        const QByteArray head = file.at(0, 8);
        m_little = head.startsWith("II");
        if (!m_little && !head.startsWith("MM"))
            throw NotFollowed{};
        const quint64 magic = number(head, 2, 2);
        m_big = magic == 43;
        if (!m_big && magic != 42)
            throw NotFollowed{};
        m_headerBytes = m_big ? 16 : 8;
        m_firstDirectory = m_big ? number(file.at(8, 8), 0, 8) : number(head, 4, 4);
    }

    qint64 headerBytes() const { return m_headerBytes; }
    quint64 firstDirectory() const { return m_firstDirectory; }
    int fieldBytes() const { return m_big ? 8 : 4; }

    quint64 number(const QByteArray& bytes, qsizetype at, int size) const {
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
        switch (size) {
        case 1: return p[0];
        case 2: return m_little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
        case 4: return m_little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
        default: return m_little ? qFromLittleEndian<quint64>(p) : qFromBigEndian<quint64>(p);
        }
    }
    QByteArray numberBytes(quint64 value, int size) const {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[m_little ? i : size - 1 - i] = char(value >> (8 * i));
        return bytes;
    }

    Directory directory(quint64 offset) const {
        Directory d;
        d.offset = qint64(offset);
        const int countBytes = m_big ? 8 : 2;
        const int entryBytes = m_big ? 20 : 12;
        if (offset > quint64(m_file.size()))
            throw NotFollowed{};
        const quint64 count = number(read(d.offset, countBytes), 0, countBytes);
        if (count > quint64(m_file.size()) / quint64(entryBytes))
            throw NotFollowed{};
        const QByteArray entries = read(d.offset + countBytes, qint64(count) * entryBytes);
        for (quint64 i = 0; i < count; ++i) {
            Entry e;
            e.raw = entries.mid(qsizetype(i) * entryBytes, entryBytes);
            e.tag = quint16(number(e.raw, 0, 2));
            e.type = quint16(number(e.raw, 2, 2));
            e.count = number(e.raw, 4, m_big ? 8 : 4);
            d.entries.push_back(std::move(e));
        }
        const qint64 nextAt = d.offset + countBytes + qint64(count) * entryBytes;
        d.next = number(read(nextAt, fieldBytes()), 0, fieldBytes());
        d.bytes = nextAt + fieldBytes() - d.offset;
        return d;
    }

    // Where an entry's value lies outside the entry: (offset, length); length 0 when it is inside or unknown.
    std::pair<qint64, qint64> valueStretch(const Entry& e) const {
        const int size = typeBytes(e.type);
        if (size == 0 || e.count > quint64(m_file.size()) / quint64(size))
            return {0, 0};
        const qint64 length = qint64(e.count) * size;
        if (length <= fieldBytes())
            return {0, 0};
        const quint64 offset = number(e.raw, m_big ? 12 : 8, fieldBytes());
        if (offset >= quint64(m_file.size()))
            return {0, 0};
        return {qint64(offset), std::min(length, m_file.size() - qint64(offset))};
    }

    // The number of the entry's values, when they are whole numbers (types of 1, 2, 4 or 8 unsigned bytes) that
    // lie in the file; 0 otherwise.
    quint64 valueCount(const Entry& e) const {
        const bool whole = e.type == 1 || e.type == 3 || e.type == 4 || e.type == 13 || e.type == 16 || e.type == 18;
        const int size = typeBytes(e.type);
        if (!whole || e.count > quint64(m_file.size()) / quint64(size))
            return 0;
        const qint64 length = qint64(e.count) * size;
        return length <= fieldBytes() || valueStretch(e).second == length ? e.count : 0;
    }

    // The values [first, first + count) of an entry whose values are whole numbers.
    std::vector<quint64> valueBlock(const Entry& e, quint64 first, quint64 count) const {
        const int size = typeBytes(e.type);
        const bool inside = qint64(e.count) * size <= fieldBytes();
        const QByteArray bytes = inside ? e.raw.mid((m_big ? 12 : 8) + qsizetype(first) * size, qsizetype(count) * size)
                                        : read(valueStretch(e).first + qint64(first) * size, qint64(count) * size);
        std::vector<quint64> numbers(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < numbers.size(); ++i)
            numbers[i] = number(bytes, qsizetype(i) * size, size);
        return numbers;
    }

    // Calls `visit` with the values of `a` and `b` side by side (as many as both have), read a block at a time.
    template <typename Visit>
    void forEachPair(const Entry& a, const Entry& b, Visit visit) const {
        const quint64 count = std::min(valueCount(a), valueCount(b));
        for (quint64 first = 0; first < count; first += blockValues) {
            const quint64 n = std::min(blockValues, count - first);
            const std::vector<quint64> x = valueBlock(a, first, n);
            const std::vector<quint64> y = valueBlock(b, first, n);
            for (std::size_t i = 0; i < x.size(); ++i)
                visit(x[i], y[i]);
        }
    }
    template <typename Visit>
    void forEachValue(const Entry& e, Visit visit) const {
        forEachPair(e, e, [&](quint64 value, quint64) { visit(value); });
    }

    // The stretches of picture data a directory's entries give.
    template <typename Visit>
    void forEachDataStretch(const std::vector<Entry>& entries, Visit visit) const {
        for (const auto& [offsetsTag, lengthsTag] : dataTags) {
            const Entry* offsets = entryOf(entries, offsetsTag);
            const Entry* lengths = entryOf(entries, lengthsTag);
            if (!offsets || !lengths)
                continue;
            forEachPair(*offsets, *lengths, [&](quint64 at, quint64 length) {
                if (at < quint64(m_file.size()))
                    visit(qint64(at), qint64(std::min(length, quint64(m_file.size()) - at)));
            });
        }
    }

    // The picture's data must be known to the byte to be kept whole: its pieces' offsets come with as many
    // lengths, all in the file. A reader works missing lengths out (an uncompressed picture's, from its size),
    // and metadata that goes may lie on what it then reads.
    void requireWholeDataLists(const std::vector<Entry>& entries) const {
        for (const auto& [offsetsTag, lengthsTag] : dataTags) {
            const Entry* offsets = entryOf(entries, offsetsTag);
            if (!offsets)
                continue;
            const Entry* lengths = entryOf(entries, lengthsTag);
            if (!lengths || offsets->count == 0 || valueCount(*offsets) != offsets->count
                || valueCount(*lengths) != lengths->count || lengths->count != offsets->count)
                throw NotFollowed{};
        }
    }

    // Everything a directory that goes held, and the directories it leads to, into `gone`. A directory that
    // cannot be read is left as it is: nothing points to it any more.
    void collectGone(quint64 offset, Stretches& gone, std::set<quint64>& seen, int depth = 0) const {
        while (offset != 0 && depth < 16 && seen.insert(offset).second) {
            Directory d;
            try {
                d = directory(offset);
            } catch (const NotFollowed&) {
                return;
            }
            gone.add(d.offset, d.bytes);
            for (const Entry& e : d.entries) {
                const auto [at, length] = valueStretch(e);
                gone.add(at, length);
                if (pointsToDirectories(e.tag, e.type))
                    forEachValue(e, [&](quint64 sub) { collectGone(sub, gone, seen, depth + 1); });
            }
            forEachDataStretch(d.entries, [&](qint64 at, qint64 length) { gone.add(at, length); });
            offset = d.next;
            ++depth;
        }
    }

private:
    // Every read of the walk after the header. A file's directories and lists are each read once, the kept ones
    // twice at most: a file whose directories point at the same bytes over and over (sub-directories by the
    // thousand sharing one long list, say) would be read for hours, and is not followed past that.
    QByteArray read(qint64 offset, qint64 length) const {
        m_readLeft -= length;
        if (m_readLeft < 0)
            throw NotFollowed{};
        return m_file.at(offset, length);
    }

    const Reader& m_file;
    mutable qint64 m_readLeft = 4 * m_file.size() + (qint64(1) << 20);
    bool m_little = true;
    bool m_big = false;
    qint64 m_headerBytes = 8;
    quint64 m_firstDirectory = 0;
};

} // namespace

FilePieces strippedTiff(const Reader& file) {
    const Tiff tiff(file);
    const Directory first = tiff.directory(tiff.firstDirectory());
    std::set<quint64> seen{tiff.firstDirectory()};
    Stretches gone;
    std::vector<const Entry*> kept;
    for (const Entry& e : first.entries) {
        if (keptTag(e.tag)) {
            kept.push_back(&e);
            continue;
        }
        const auto [at, length] = tiff.valueStretch(e);
        gone.add(at, length);
        if (pointsToDirectories(e.tag, e.type))
            tiff.forEachValue(e, [&](quint64 sub) { tiff.collectGone(sub, gone, seen); });
    }
    tiff.collectGone(first.next, gone, seen);
    FilePieces out;
    if (kept.size() == first.entries.size() && first.next == 0) {
        out.copy(0, file.size());
        return out;
    }

    // The first directory with the entries that stay, and no directory after it.
    const int countBytes = tiff.fieldBytes() == 8 ? 8 : 2;
    QByteArray rewritten = tiff.numberBytes(kept.size(), countBytes);
    for (const Entry* e : kept)
        rewritten += e->raw;
    rewritten += tiff.numberBytes(0, tiff.fieldBytes());
    gone.add(first.offset + rewritten.size(), first.bytes - rewritten.size());

    // Nothing that stays is overwritten, however the file's parts overlap.
    gone.settle();
    gone.remove(0, tiff.headerBytes());
    gone.remove(first.offset, rewritten.size());
    for (const Entry* e : kept) {
        const auto [at, length] = tiff.valueStretch(*e);
        gone.remove(at, length);
    }
    std::vector<Entry> keptEntries;
    for (const Entry* e : kept)
        keptEntries.push_back(*e);
    tiff.requireWholeDataLists(keptEntries);
    tiff.forEachDataStretch(keptEntries, [&](qint64 at, qint64 length) { gone.remove(at, length); });

    qint64 at = 0;
    const auto copyUpTo = [&](qint64 to) {
        out.copy(at, to - at);
        at = to;
    };
    bool directoryWritten = false;
    for (const auto& [from, to] : gone.settled()) {
        if (!directoryWritten && first.offset < from) {
            copyUpTo(first.offset);
            out.append(rewritten);
            at += rewritten.size();
            directoryWritten = true;
        }
        copyUpTo(from);
        out.fill(to - from, '\0');
        at = to;
    }
    if (!directoryWritten) {
        copyUpTo(first.offset);
        out.append(rewritten);
        at += rewritten.size();
    }
    copyUpTo(file.size());
    return out;
}

} // namespace kv::stripping
