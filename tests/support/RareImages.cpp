// SPDX-License-Identifier: MIT
#include "support/RareImages.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

#include <libheif/heif.h>
#include <tiffio.h>

namespace kv::test {
namespace {

// Appends only the low 16 bits, low byte first, so a width of 300 (0x012C) becomes the bytes 0x2C,
// 0x01.
void little16(QByteArray &out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Two halves, low half first, give four bytes least significant first. For example, 0x4D424544 is
// written as 44 45 42 4D.
void little32(QByteArray &out, quint32 value) {
    little16(out, int(value & 0xFFFF));
    little16(out, int(value >> 16));
}

// Codes of varying width packed least significant bit first into data sub-blocks of up to 255 bytes.
class CodeWriter {
public:
    // The code is ORed in above the `m_count` bits still pending, and then whole bytes are
    // flushed. The code must fit in `bits`, or its extra bits would land in the codes after it.
    // Example: put(4,3) then put(1,3) leaves 12 in the buffer with a count of 6. A further
    // put(5,3) makes 332 with a count of 9, so it appends 0x4C and keeps 1 with a count of 1.
    void put(int code, int bits) {
        m_buffer |= quint32(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            m_bytes.append(char(m_buffer & 0xFF));
            m_buffer >>= 8;
            m_count -= 8;
        }
    }
    // Flushes any partial byte, whose unused high bits are zero. It then splits the bytes into
    // length-prefixed blocks of at most 255 and ends with a zero-length block. So 300 bytes become
    // 255 and 45 bytes followed by 0, and no bytes at all give just the 0.
    QByteArray subBlocks() {
        if (m_count > 0)
            m_bytes.append(char(m_buffer & 0xFF));
        QByteArray out;
        for (qsizetype at = 0; at < m_bytes.size(); at += 255) {
            const QByteArray block = m_bytes.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append('\0');
        return out;
    }

private:
    // Only whole bytes are kept here; the bits that do not yet fill a byte wait in `m_buffer`.
    QByteArray m_bytes;
    // Pending bits, the oldest in the lowest position.
    quint32 m_buffer = 0;
    // How many bits of `m_buffer` are pending; `put` leaves it below 8 each time it returns.
    int m_count = 0;
};

// The indices coded with LZW as GIF's image data: the minimum code size, then the sub-blocks.
QByteArray lzw(const std::vector<uchar> &indices, int minimumBits, bool endCode) {
    // With a minimum of 8, clear is 256 and end is 257, and 258 is the first code the table hands
    // out.
    const int clear = 1 << minimumBits;
    const int end = clear + 1;
    CodeWriter out;
    // The prefix code is shifted above an 8-bit index, so indices must stay below 256 for keys not
    // to collide.
    QHash<quint32, int> table; // (prefix code << 8 | index) -> code
    // Codes start one bit wider than the minimum, so 9 bits for a minimum of 8.
    int bits = minimumBits + 1;
    int next = clear + 2;
    out.put(clear, bits);
    // `indices` must not be empty, since `front()` is read without a check.
    int current = indices.front();
    // The current string is extended while the extended string already has a code, and its code is
    // emitted only once the extension is new.
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const quint32 key = quint32(current) << 8 | indices[i];
        const auto found = table.constFind(key);
        if (found != table.constEnd()) {
            current = *found;
            continue;
        }
        out.put(current, bits);
        // GIF codes are at most 12 bits, so once 4095 is reached the clear code is sent at the
        // current width and the table starts again. The string that could not be added gets no
        // code.
        if (next >= 4095) { // the table is full: start over
            out.put(clear, bits);
            table.clear();
            bits = minimumBits + 1;
            next = clear + 2;
        } else {
            // The width grows before code `next` is inserted. With `next` at 512 and 9 bits, for
            // example, every code emitted from then on is written in 10 bits.
            if (next >= 1 << bits)
                ++bits;
            table.insert(key, next++);
        }
        current = indices[i];
    }
    // The string still pending at the end is emitted at the current width.
    out.put(current, bits);
    // The widening check is applied once more before the end code, capped at 12 bits.
    if (next >= 1 << bits && bits < 12)
        ++bits;
    // Without the end code the data stops right after the last pixel's code.
    if (endCode)
        out.put(end, bits);
    // The leading byte is the LZW minimum code size that the sub-blocks are coded with.
    return char(minimumBits) + out.subBlocks();
}

} // namespace

QByteArray gifOf(const QImage &picture, const GifLayout &layout) {
    // The two flags ask for a palette without dithering.
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QList<QRgb> palette = indexed.colorTable();
    // The packed screen byte below always declares 256 entries, so short palettes are padded with
    // black.
    while (palette.size() < 256)
        palette.append(qRgb(0, 0, 0));
    QByteArray gif("GIF89a");
    little16(gif, indexed.width());
    little16(gif, indexed.height());
    // 0xF7 breaks down as the table flag, a colour resolution field of 7, no sort flag and a size
    // field of 7, giving 2^(7+1) = 256 entries.
    gif.append(char(0xF7)); // a global colour table of 256 entries, 8 bits of colour
    // Background colour index 0 and no pixel aspect ratio.
    gif.append('\0');
    gif.append('\0');
    for (const QRgb colour : palette) {
        gif.append(char(qRed(colour)));
        gif.append(char(qGreen(colour)));
        gif.append(char(qBlue(colour)));
    }
    if (layout.frames > 1) // loop for ever, as animations say
        gif.append(QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19));
    for (int frame = 0; frame < layout.frames; ++frame) {
        // `mirrored(false, true)` flips the picture vertically, so frames after the first differ
        // from it.
        const QImage shown = frame == 0 ? indexed : indexed.mirrored(false, true);
        // Graphic control extension: no disposal, no transparency, a delay of 0x000A hundredths
        // and transparent index 0, then the terminator.
        gif.append(QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8)); // 100 ms
        // The image descriptor places each frame at 0,0 over the whole screen, with no local
        // colour table and no interlacing.
        gif.append(',');
        little16(gif, 0);
        little16(gif, 0);
        little16(gif, shown.width());
        little16(gif, shown.height());
        gif.append('\0');
        std::vector<uchar> indices;
        // Scan lines may be padded, so only `width` bytes of each row are taken.
        for (int y = 0; y < shown.height(); ++y)
            indices.insert(indices.end(), shown.constScanLine(y), shown.constScanLine(y) + shown.width());
        // A minimum code size of 8 covers all 256 palette indices.
        gif.append(lzw(indices, 8, layout.endCodes));
    }
    if (layout.trailer)
        gif.append(';');
    return gif;
}

const std::array<QRgb, 4> gifBlockColours = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

QByteArray gifCodes(const std::vector<int> &codes) {
    CodeWriter out;
    for (const int code : codes)
        out.put(code, 3);
    // A minimum code size of 2 makes the first code 3 bits wide, which is the width `put` uses for
    // every code.
    return char(2) + out.subBlocks();
}

QByteArray gifOfBlocks(QSize screen, const std::vector<GifBlock> &blocks, bool trailer) {
    QByteArray gif("GIF89a");
    little16(gif, screen.width());
    little16(gif, screen.height());
    // The table flag with a size field of 1 gives 2^(1+1) = 4 entries, matching `gifBlockColours`.
    gif.append(char(0x81)); // a global table of 4 colours
    gif.append(QByteArray(2, '\0'));
    for (const QRgb colour : gifBlockColours) {
        gif.append(char(qRed(colour)));
        gif.append(char(qGreen(colour)));
        gif.append(char(qBlue(colour)));
    }
    for (const GifBlock &block : blocks) {
        gif.append("\x21\xF9\x04", 3);
        // The disposal method goes in bits 2 to 4 and the transparency flag in bit 0. For example,
        // disposal 2 with a transparent index of 3 gives 0x09.
        gif.append(char(block.disposal << 2 | (block.transparent >= 0 ? 1 : 0)));
        little16(gif, block.delay);
        // With no transparency (-1), the index byte is written as 0 and the flag above stays
        // clear.
        gif.append(char(std::max(block.transparent, 0)));
        gif.append('\0');
        gif.append(',');
        little16(gif, block.area.x());
        little16(gif, block.area.y());
        little16(gif, block.area.width());
        little16(gif, block.area.height());
        // 0x40 is the interlace flag. The indices are still coded in the order given, whatever the
        // flag says.
        gif.append(char(block.interlaced ? 0x40 : 0));
        if (!block.data.isEmpty()) {
            // Stored data is written untouched, so it must carry its own minimum code size byte
            // and sub-blocks, as `gifCodes` returns them.
            gif.append(block.data);
            continue;
        }
        std::vector<uchar> indices = block.indices;
        // A single index fills the area, so a 4 x 3 block given {2} is coded as twelve 2s.
        if (indices.size() == 1)
            indices.assign(size_t(block.area.width() * block.area.height()), indices.front());
        std::vector<int> codes;
        // Each index is preceded by a clear code (4), so no table entry is ever added and every
        // code stays 3 bits. The indices must therefore be 0 to 3, since 4 and 5 are the clear and
        // end codes.
        for (const uchar index : indices) {
            codes.push_back(4);
            codes.push_back(index);
        }
        // The end-of-information code closes the block's data.
        codes.push_back(5);
        gif.append(gifCodes(codes));
    }
    if (trailer)
        gif.append(';');
    return gif;
}

QImage indexedPicture(int width, int height, int colours) {
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table.append(qRgb((i * 67) % 256, (i * 151 + 40) % 256, (i * 29 + 90) % 256));
    image.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Bands wide enough for runs, with every third stretch speckled so literal stretches are coded too.
            const int band = (x / 9 + y / 4) % colours;
            // Trace with 16 colours: at x=3, y=1 the band is 0, and x/9 is 0, a speckled stretch,
            // so the pixel is (0+21+1)%16 = 6. At x=10 the band is 1 and the pixel stays 1.
            row[x] = uchar((x / 9) % 3 == 0 ? (band + x * 7 + y) % colours : band);
        }
    }
    return image;
}

QByteArray runLengthBmpOf(const QImage &indexed, int bitsPerPixel) {
    const bool four = bitsPerPixel == 4;
    const int entries = four ? 16 : 256;
    QByteArray pixels;
    // At 8 bits the indices are copied as they are. At 4 bits two indices share a byte, the first
    // in the high nibble, and an odd count leaves a zero low nibble, so {1,2,3} gives 0x12, 0x30.
    const auto packed = [four](const uchar *from, int count) {
        QByteArray bytes;
        if (!four)
            return QByteArray(reinterpret_cast<const char *>(from), count);
        for (int i = 0; i < count; i += 2)
            bytes.append(char(from[i] << 4 | (i + 1 < count ? from[i + 1] : 0)));
        return bytes;
    };
    for (int y = indexed.height() - 1; y >= 0; --y) { // bottom row first
        const uchar *row = indexed.constScanLine(y);
        const int width = indexed.width();
        int x = 0;
        while (x < width) {
            int run = 1;
            // A run stops at 255 because its count is stored in one byte.
            while (x + run < width && run < 255 && row[x + run] == row[x])
                ++run;
            // Encoded mode serves runs of three or more, and also the last one or two pixels of a
            // row, because absolute mode needs at least three. At 4 bits the index fills both
            // nibbles, so a run of five of colour 7 is the bytes 05 77.
            if (run >= 3 || width - x < 3) {
                pixels.append(char(run));
                pixels.append(char(four ? row[x] << 4 | row[x] : row[x]));
                x += run;
                continue;
            }
            // A stretch of differing pixels, up to the next run of three.
            int stretch = 0;
            // The stretch grows until a run of three equal pixels begins, the row ends or 255 is
            // reached.
            while (x + stretch < width && stretch < 255
                   && !(x + stretch + 2 < width && row[x + stretch] == row[x + stretch + 1]
                        && row[x + stretch] == row[x + stretch + 2]))
                ++stretch;
            // Counts 0 to 2 after a zero byte are escapes, so a literal stretch is widened to
            // three pixels. At least three pixels remain here, since fewer were handled by the run
            // branch.
            if (stretch < 3)
                stretch = std::min(3, width - x);
            pixels.append('\0');
            pixels.append(char(stretch));
            QByteArray literal = packed(row + x, stretch);
            // Absolute data is padded to an even byte count. Three pixels at 8 bits take 3 bytes
            // plus a pad, while at 4 bits they pack into 2 bytes.
            if (literal.size() % 2)
                literal.append('\0');
            pixels.append(literal);
            x += stretch;
        }
        // The end-of-row escape.
        pixels.append(QByteArray("\0\0", 2));
    }
    // The end-of-bitmap escape.
    pixels.append(QByteArray("\0\1", 2));

    // A 14-byte file header, a 40-byte info header and 4 bytes per palette entry: 118 at 4 bits,
    // 1078 at 8.
    const quint32 offset = 14 + 40 + quint32(entries) * 4;
    QByteArray bmp("BM");
    little32(bmp, offset + quint32(pixels.size()));
    little32(bmp, 0);
    little32(bmp, offset);
    little32(bmp, 40);
    little32(bmp, quint32(indexed.width()));
    little32(bmp, quint32(indexed.height()));
    little16(bmp, 1);
    little16(bmp, bitsPerPixel);
    // The compression field: 2 is RLE4 and 1 is RLE8.
    little32(bmp, four ? 2 : 1);
    // The image size is the compressed byte count.
    little32(bmp, quint32(pixels.size()));
    // 2835 pixels per metre, which is about 72 per inch, for both axes.
    little32(bmp, 2835);
    little32(bmp, 2835);
    little32(bmp, quint32(entries));
    little32(bmp, 0);
    for (int i = 0; i < entries; ++i) {
        // Entries past the image's own table are black, each stored as blue, green, red and a
        // reserved zero.
        const QRgb colour = i < indexed.colorCount() ? indexed.color(i) : qRgb(0, 0, 0);
        bmp.append(char(qBlue(colour)));
        bmp.append(char(qGreen(colour)));
        bmp.append(char(qRed(colour)));
        bmp.append('\0');
    }
    return bmp + pixels;
}

QByteArray bmpWithProfile(const QImage &picture, const QByteArray &icc) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const quint32 headerBytes = 124;
    const quint32 pixelsAt = 14 + headerBytes;
    // Rows are padded to a multiple of 4 bytes, so a width of 5 needs 15 bytes and is stored in
    // 16.
    const qsizetype rowBytes = (qsizetype(rgb.width()) * 3 + 3) / 4 * 4;
    QByteArray pixels;
    for (int y = rgb.height() - 1; y >= 0; --y) { // bottom row first
        QByteArray row(rowBytes, '\0');
        const uchar *in = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            // BMP stores each pixel as blue, green, red, the reverse of `Format_RGB888`.
            row[3 * x] = char(in[3 * x + 2]);
            row[3 * x + 1] = char(in[3 * x + 1]);
            row[3 * x + 2] = char(in[3 * x]);
        }
        pixels.append(row);
    }
    QByteArray bmp("BM");
    // The file size counts the profile as well, since it follows the pixels.
    little32(bmp, pixelsAt + quint32(pixels.size() + icc.size()));
    little32(bmp, 0);
    little32(bmp, pixelsAt);
    little32(bmp, headerBytes);
    little32(bmp, quint32(rgb.width()));
    little32(bmp, quint32(rgb.height()));
    little16(bmp, 1);
    little16(bmp, 24);
    little32(bmp, 0); // no compression
    little32(bmp, quint32(pixels.size()));
    little32(bmp, 2835);
    little32(bmp, 2835);
    // Colours used and important are both 0, because a 24-bit image has no palette.
    little32(bmp, 0);
    little32(bmp, 0);
    // Red, green, blue and alpha masks, all zero because no bitfields compression is used.
    for (int mask = 0; mask < 4; ++mask)
        little32(bmp, 0);
    little32(bmp, 0x4D424544);             // 'MBED': the profile is in the file
    // 36 bytes for three end points of three 4-byte values each, and 12 bytes for three gammas.
    bmp.append(QByteArray(36 + 12, '\0')); // end points and gamma curves, unused with a profile
    little32(bmp, 4);                      // the intent: perceptual
    // Where the profile is, counted from the start of this header, and its size.
    little32(bmp, headerBytes + quint32(pixels.size()));
    // The offset before this counts from the header, so from the file's start the profile lies at
    // 14 + 124 + the pixel bytes, right after the pixels.
    little32(bmp, quint32(icc.size()));
    little32(bmp, 0);
    return bmp + pixels + icc;
}

namespace {

// The picture's 8-bit RGB pixels, uncompressed, as the directory being written; true when every row was written.
bool writeRgbPixels(TIFF *tiff, const QImage &picture) {
    // No compression tag is set here. Each row passes only its first width x 3 bytes to libtiff.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, quint32(rgb.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, quint32(rgb.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, quint16(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, quint16(3));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, quint32(16));
    bool written = true;
    for (int y = 0; y < rgb.height(); ++y)
        written = written && TIFFWriteScanline(tiff, const_cast<uchar *>(rgb.constScanLine(y)), quint32(y), 0) >= 0;
    return written;
}

// The file libtiff wrote and closed, when `written`.
QByteArray writtenTiff(const QByteArray &path, bool written) {
    // Read back after `TIFFClose`, while the caller's temporary folder still exists. On failure
    // the result is empty.
    QFile file(QString::fromLocal8Bit(path));
    if (!written || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QByteArray cmykTiffOf(const QImage &picture, int bitsPerSample, bool alpha, bool planes, bool tiled) {
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    const int samples = alpha ? 5 : 4;
    const int width = rgba.width();
    // Each pixel's samples at 8 bits: C, M, Y, K and the alpha.
    std::vector<std::vector<uchar>> rows(std::size_t(rgba.height()), std::vector<uchar>(std::size_t(width) * samples));
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar *in = rgba.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const int r = in[4 * x], g = in[4 * x + 1], b = in[4 * x + 2];
            // Black comes from the brightest channel, and each ink is rescaled by what black
            // leaves. For r=200, g=100, b=50: k=55, C=0, M=127, Y=191. Pure black (k=255) sets the
            // inks to 0 to avoid dividing by zero.
            const int k = 255 - std::max({r, g, b});
            const auto ink = [k](int channel) { return k == 255 ? 0 : (255 - channel - k) * 255 / (255 - k); };
            uchar *out = rows[std::size_t(y)].data() + std::size_t(x) * samples;
            out[0] = uchar(ink(r));
            out[1] = uchar(ink(g));
            out[2] = uchar(ink(b));
            out[3] = uchar(k);
            if (alpha)
                out[4] = in[4 * x + 3];
        }
    }
    // The folder and its file are removed when the function returns, after the bytes have been
    // read.
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("cmyk.tif")));
    TIFF *tiff = TIFFOpen(path.constData(), "w");
    if (!tiff)
        return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, quint32(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, quint32(rgba.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, quint16(bitsPerSample));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, quint16(samples));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    constexpr int tileSide = 16;
    // Tiles are 16 x 16, which TIFF requires tile sides to be multiples of; strips are 8 rows.
    if (tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, quint32(tileSide));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, quint32(tileSide));
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, quint32(8));
    }
    if (alpha) {
        const quint16 kinds[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, quint16(1), kinds);
    }
    // Only 8 or 16 bits per sample are handled, giving 1 or 2 bytes.
    const int bytes = bitsPerSample / 8;
    const auto put = [&](std::vector<uchar> &line, std::size_t at, uchar value) {
        if (bytes == 1) {
            line[at] = value;
        } else {
            // Multiplying by 257 maps 0 to 0 and 255 to 65535, so 128 becomes 32896. `at` counts
            // samples, hence the byte offset of 2 * at.
            const quint16 wide = quint16(value * 257);
            std::memcpy(line.data() + 2 * at, &wide, 2); // libtiff takes samples in the machine's order
        }
    };
    // With separate planes, each pass writes one sample per pixel; interleaved, it writes all of
    // them.
    const int perPixel = planes ? 1 : samples;
    // The samples of plane `s` (every sample when interleaved) of pixel (x, y) into `line` from `at` on.
    const auto putPixel = [&](std::vector<uchar> &line, std::size_t at, int x, int y, int s) {
        const uchar *source = rows[std::size_t(y)].data() + std::size_t(x) * samples;
        for (int c = 0; c < perPixel; ++c)
            put(line, at + std::size_t(c), source[planes ? s : c]);
    };
    bool written = true;
    // There is one pass per plane when separate, or a single pass with s = 0. Plane after plane,
    // rows in order, is how libtiff takes separate scanlines.
    for (int s = 0; s < (planes ? samples : 1); ++s) {
        if (tiled) {
            for (int top = 0; top < rgba.height(); top += tileSide) {
                for (int left = 0; left < width; left += tileSide) {
                    // The buffer starts zeroed, so the parts of edge tiles that overhang the
                    // picture stay 0.
                    std::vector<uchar> tile(std::size_t(tileSide * tileSide * perPixel * bytes));
                    for (int y = top; y < std::min(top + tileSide, rgba.height()); ++y) {
                        for (int x = left; x < std::min(left + tileSide, width); ++x)
                            putPixel(tile, std::size_t(((y - top) * tileSide + x - left) * perPixel), x, y, s);
                    }
                    // Maps a tile's top-left pixel and its plane to libtiff's tile number.
                    const ttile_t index = TIFFComputeTile(tiff, quint32(left), quint32(top), 0, quint16(s));
                    written = written && TIFFWriteEncodedTile(tiff, index, tile.data(), tmsize_t(tile.size())) >= 0;
                }
            }
            continue;
        }
        for (int y = 0; y < rgba.height(); ++y) {
            std::vector<uchar> line(std::size_t(width * perPixel * bytes));
            for (int x = 0; x < width; ++x)
                putPixel(line, std::size_t(x * perPixel), x, y, s);
            written = written && TIFFWriteScanline(tiff, line.data(), quint32(y), quint16(s)) >= 0;
        }
    }
    // Closing flushes the directory, so the file is complete before it is read.
    TIFFClose(tiff);
    return writtenTiff(path, written);
}

QByteArray rgbTiffOf(const QImage &picture, int orientation, bool big) {
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("rgb.tif")));
    // "w8" makes libtiff write a BigTIFF.
    TIFF *tiff = TIFFOpen(path.constData(), big ? "w8" : "w");
    if (!tiff)
        return {};
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, quint16(orientation));
    const bool written = writeRgbPixels(tiff, picture);
    TIFFClose(tiff);
    return writtenTiff(path, written);
}

QByteArray subIfdTiffOf(const SubIfdTiff &layout) {
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("sub-ifd.tif")));
    TIFF *tiff = TIFFOpen(path.constData(), layout.big ? "w8" : "w");
    if (!tiff)
        return {};
    // A reduced copy gets FILETYPE_REDUCEDIMAGE; the full picture gets 0.
    const auto kind = [](bool reduced) { return quint32(reduced ? FILETYPE_REDUCEDIMAGE : 0); };
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, kind(layout.firstReduced));
    toff_t subDirectories[1] = {0}; // filled in by libtiff as it writes the SubIFD
    // Declaring one SubIFD makes libtiff write the next directory as the first one's sub-directory
    // rather than as the next directory in the main chain.
    TIFFSetField(tiff, TIFFTAG_SUBIFD, quint16(1), subDirectories);
    if (layout.dng) {
        static const quint8 version[4] = {1, 4, 0, 0};
        TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
    }
    // The directory is written only if its pixels were, and the second only if the first was.
    bool written = writeRgbPixels(tiff, layout.first) && TIFFWriteDirectory(tiff) != 0;
    // The directory written next is the SubIFD the first one points to.
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, kind(!layout.firstReduced));
    written = written && writeRgbPixels(tiff, layout.sub) && TIFFWriteDirectory(tiff) != 0;
    TIFFClose(tiff);
    return writtenTiff(path, written);
}

QByteArray heicOf(const QImage &picture, const HeicParts &parts) {
    const QImage stored = picture.convertToFormat(QImage::Format_RGB888);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, parts.quality);
    heif_image *image = nullptr;
    heif_image_create(stored.width(), stored.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    // One interleaved plane of 8 bits per channel, as `Format_RGB888` holds it.
    heif_image_add_plane(image, heif_channel_interleaved, stored.width(), stored.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < stored.height(); ++y)
        std::memcpy(plane + y * stride, stored.constScanLine(y), size_t(stored.width()) * 3);
    if (!parts.icc.isEmpty())
        heif_image_set_raw_color_profile(image, "prof", parts.icc.constData(), size_t(parts.icc.size()));
    heif_encoding_options *options = heif_encoding_options_alloc();
    // The EXIF value 1 to 8 is cast straight to libheif's orientation.
    options->image_orientation = heif_orientation(parts.orientation);
    heif_image_handle *handle = nullptr;
    // The handle of the encoded picture is what the metadata and thumbnail below attach to.
    heif_context_encode_image(context, image, encoder, options, &handle);
    if (!parts.exif.isEmpty())
        heif_context_add_exif_metadata(context, handle, parts.exif.constData(), int(parts.exif.size()));
    if (!parts.xmp.isEmpty())
        heif_context_add_XMP_metadata(context, handle, parts.xmp.constData(), int(parts.xmp.size()));
    if (parts.thumbnailBox > 0) {
        heif_image_handle *thumbnail = nullptr;
        // The thumbnail fits within `thumbnailBox` pixels; its handle is released at once, since
        // it already belongs to the context.
        heif_context_encode_thumbnail(context, image, handle, encoder, options, parts.thumbnailBox, &thumbnail);
        if (thumbnail)
            heif_image_handle_release(thumbnail);
    }
    QByteArray file;
    // Version 1 of the writer: each chunk libheif hands over is appended to the QByteArray passed
    // as `&file`, and every call reports success.
    heif_writer writer{1, [](heif_context *, const void *data, size_t size, void *out) {
                           static_cast<QByteArray *>(out)->append(static_cast<const char *>(data), qsizetype(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    heif_context_write(context, &writer, &file);
    // libheif's objects are released once the bytes are collected, the context last.
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return file;
}

} // namespace kv::test
