// SPDX-License-Identifier: MIT
#include "platform/images/GifImageData.h"

#include <array>

namespace kv::images {
namespace {

constexpr int maxCodeBits = 12;
constexpr int tableSize = 1 << maxCodeBits;

// The bytes of a GIF, read in turn; `ran out` once a read needed more than there is.
class Bytes {
public:
    explicit Bytes(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(bytes.size()) {}
    bool ranOut() const { return m_ranOut; }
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

private:
    Bytes &m_bytes;
    int m_left = 0;
    quint32 m_buffer = 0;
    int m_count = 0;
};

enum class Codes { Whole, RanOut, NotUnderstood };

// Follows an image's codes, counting the pixels they stand for, until `pixels` are covered.
Codes followCodes(Bytes &bytes, qint64 pixels) {
    const int minimumBits = bytes.byte();
    if (minimumBits < 0)
        return Codes::RanOut;
    if (minimumBits < 2 || minimumBits > maxCodeBits - 1)
        return Codes::NotUnderstood;
    const int clear = 1 << minimumBits;
    const int end = clear + 1;
    std::array<qint64, tableSize> length{};
    length.fill(1);
    int bits = minimumBits + 1;
    int nextFree = clear + 2;
    int previous = -1;
    qint64 covered = 0;
    CodeStream codes(bytes);
    while (covered < pixels) {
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
            return Codes::Whole; // the image ends here by its own mark: the rest is left as the format allows
        if (previous < 0) {
            if (code > clear)
                return Codes::NotUnderstood;
            covered += 1;
            previous = code;
            continue;
        }
        if (code > nextFree)
            return Codes::NotUnderstood;
        // A code not yet in the table is the previous string and one more pixel.
        covered += code == nextFree ? length[size_t(previous)] + 1 : length[size_t(code)];
        if (nextFree < tableSize) {
            length[size_t(nextFree)] = length[size_t(previous)] + 1;
            ++nextFree;
            if (nextFree == 1 << bits && bits < maxCodeBits)
                ++bits;
        }
        previous = code;
    }
    return Codes::Whole;
}

} // namespace

bool gifFirstImageIsWhole(const QByteArray &fileBytes) {
    Bytes bytes(fileBytes);
    bytes.skip(10); // signature, version, screen size
    const int screenFlags = bytes.byte();
    bytes.skip(2); // background colour, aspect ratio
    if (screenFlags & 0x80)
        bytes.skip(3 << ((screenFlags & 7) + 1));
    while (!bytes.ranOut()) {
        const int introducer = bytes.byte();
        if (introducer == 0x21) { // an extension: its label, then its sub-blocks
            bytes.byte();
            bytes.skipSubBlocks();
        } else if (introducer == 0x2C) { // the first image
            bytes.skip(4);               // its place on the screen
            const int width = bytes.little16();
            const int height = bytes.little16();
            const int flags = bytes.byte();
            if (bytes.ranOut())
                return false;
            if (flags & 0x80)
                bytes.skip(3 << ((flags & 7) + 1));
            if (width <= 0 || height <= 0)
                return !bytes.ranOut();
            return followCodes(bytes, qint64(width) * height) != Codes::RanOut;
        } else if (introducer >= 0) {
            return true; // the trailer or bytes this walk does not know, before any image: the reader judges
        }
    }
    return false; // the file ends before its first image does
}

} // namespace kv::images
