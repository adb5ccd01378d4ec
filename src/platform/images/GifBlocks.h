// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <array>
#include <type_traits>

namespace kv::images::gif {

// The bytes of a GIF, read in turn; `ran out` once a read needed more than there is.
class Bytes {
public:
    explicit Bytes(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(bytes.size()) {}
    bool ranOut() const { return m_ranOut; }
    qsizetype at() const { return m_at; }
    qsizetype left() const { return m_size - m_at; }
    const uchar *data() const { return m_data; }
    int byte() {
        if (m_at >= m_size) {
            m_ranOut = true;
            return -1;
        }
        return m_data[m_at++];
    }
    int little16() {
        const int low = byte();
        const int high = byte();
        return m_ranOut ? -1 : low | high << 8;
    }
    void skip(qsizetype count) {
        if (count > m_size - m_at) {
            m_at = m_size;
            m_ranOut = true;
            return;
        }
        m_at += count;
    }
    // Skips data sub-blocks up to and including their zero-length terminator.
    void skipSubBlocks() {
        for (int length = byte(); length > 0; length = byte())
            skip(length);
    }

private:
    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_at = 0;
    bool m_ranOut = false;
};

// A colour table in the file: `entries` of red, green and blue from `at`; none when `entries` is 0.
struct ColourTable {
    qsizetype at = 0;
    int entries = 0;
};

// The logical screen: its size and its global colour table. The bytes are left at the first block after it.
struct Screen {
    QSize size;
    ColourTable colours;
};
Screen readScreen(Bytes &bytes);

// An image block with what its graphic control extension says of it.
struct ImageBlock {
    QRect area; // on the screen; may reach past it
    bool interlaced = false;
    ColourTable localColours;
    int transparentIndex = -1;
    int disposal = 0; // 2: cleared after it is shown, 3: the screen restored as it was before it
    int delay = 0;    // hundredths of a second it is shown before what follows
};

enum class Next { Image, End, RanOut };
// Reads up to the next image block and its descriptor, leaving the bytes at its image data. `End` at the
// trailer or at bytes that begin no block. `looping`, when given, is set once a looping extension is passed.
Next nextImageBlock(Bytes &bytes, ImageBlock &block, bool *looping = nullptr);

// How a file's image blocks are shown one after another, read from their extensions and descriptors alone.
struct Sequence {
    QSize canvas;             // the screen, or the first block's extent when the screen declares no size
    int blocks = 0;           // none when the file has no image block
    int images = 0;           // images shown one after another
    int firstImageBlocks = 0; // the blocks drawn in turn for the first image
    bool firstImageMayBeTransparent = false;
};
Sequence readSequence(const QByteArray &fileBytes);

enum class Codes { Whole, RanOut, Damaged };

// Given as the sink, the codes are followed for their validity and length alone: no pixel is made, and the work
// follows the data, not the pixels it stands for.
struct NoPixels {};

// Decodes an image's LZW data (its minimum code size, then its sub-blocks), handing each colour index to
// `pixel` until `pixels` are given or the data marks its end, and passes over the rest of the data. `Damaged`
// for codes no encoder writes (past the code table, or a code size out of range), `RanOut` when the sub-blocks
// or the file end first.
template <typename Sink> Codes decodeCodes(Bytes &bytes, qint64 pixels, Sink &&pixel);

// --- implementation of the template ---

namespace detail {

constexpr int maxCodeBits = 12;
constexpr int tableSize = 1 << maxCodeBits;

// The image's codes as a stream of bits, least significant first, across its data sub-blocks.
class CodeStream {
public:
    explicit CodeStream(Bytes &bytes) : m_bytes(bytes) {}
    // The next code of `bits` bits; -1 when the sub-blocks (or the file) end first.
    int next(int bits) {
        while (m_count < bits) {
            if (m_left == 0) {
                const int length = m_bytes.byte();
                if (length <= 0)
                    return -1; // the terminator, or the end of the file
                m_left = length;
            }
            const int byte = m_bytes.byte();
            if (byte < 0)
                return -1;
            --m_left;
            m_buffer |= quint32(byte) << m_count;
            m_count += 8;
        }
        const int code = int(m_buffer & ((1u << bits) - 1));
        m_buffer >>= bits;
        m_count -= bits;
        return code;
    }
    // Passes over what is left of the data, up to and including its terminator.
    void skipRest() {
        m_bytes.skip(m_left);
        m_bytes.skipSubBlocks();
    }

private:
    Bytes &m_bytes;
    int m_left = 0;
    quint32 m_buffer = 0;
    int m_count = 0;
};

} // namespace detail

template <typename Sink> Codes decodeCodes(Bytes &bytes, qint64 pixels, Sink &&pixel) {
    using namespace detail;
    constexpr bool makesPixels = !std::is_same_v<std::decay_t<Sink>, NoPixels>;
    const int minimumBits = bytes.byte();
    if (minimumBits < 0)
        return Codes::RanOut;
    if (minimumBits < 1 || minimumBits > maxCodeBits - 1)
        return Codes::Damaged;
    const int clear = 1 << minimumBits;
    const int end = clear + 1;
    // Entries are written before they are read: a code is taken only up to the next free one.
    std::array<quint16, tableSize> prefix; // making pixels: each entry's string is its prefix's and a suffix
    std::array<uchar, tableSize> suffix;
    std::array<uchar, tableSize> stack;
    std::array<quint16, tableSize> length; // passing over: only each entry's length
    const auto lengthOf = [&](int code) { return code < clear ? 1 : int(length[size_t(code)]); };
    int bits = minimumBits + 1;
    int nextFree = clear + 2;
    int previous = -1;
    uchar first = 0; // the first index of the previous code's string
    qint64 given = 0;
    CodeStream codes(bytes);
    while (given < pixels) {
        const int code = codes.next(bits);
        if (code < 0)
            return Codes::RanOut;
        if (code == clear) {
            bits = minimumBits + 1;
            nextFree = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            break; // the image ends here by its own mark: the rest stays as it was
        if (previous < 0) {
            if (code > clear)
                return Codes::Damaged;
            if constexpr (makesPixels) {
                first = uchar(code);
                pixel(first);
            }
            ++given;
            previous = code;
            continue;
        }
        if (code > nextFree)
            return Codes::Damaged;
        if constexpr (makesPixels) {
            // A code not yet in the table is the previous string and its own first index.
            int depth = 0;
            int walk = code;
            if (code == nextFree) {
                stack[size_t(depth++)] = first;
                walk = previous;
            }
            while (walk > end) {
                stack[size_t(depth++)] = suffix[size_t(walk)];
                walk = prefix[size_t(walk)];
            }
            first = uchar(walk);
            stack[size_t(depth++)] = first;
            while (depth > 0 && given < pixels) {
                pixel(stack[size_t(--depth)]);
                ++given;
            }
        } else {
            const int strung = code == nextFree ? lengthOf(previous) + 1 : lengthOf(code);
            given += std::min<qint64>(strung, pixels - given);
        }
        if (nextFree < tableSize) {
            if constexpr (makesPixels) {
                prefix[size_t(nextFree)] = quint16(previous);
                suffix[size_t(nextFree)] = first;
            } else {
                length[size_t(nextFree)] = quint16(lengthOf(previous) + 1);
            }
            ++nextFree;
            if (nextFree == 1 << bits && bits < maxCodeBits)
                ++bits;
        }
        previous = code;
    }
    codes.skipRest();
    return Codes::Whole;
}

} // namespace kv::images::gif
