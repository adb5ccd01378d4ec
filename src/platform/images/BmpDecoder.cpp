// SPDX-License-Identifier: MIT
#include "platform/images/BmpDecoder.h"

#include "platform/images/BmpLayout.h"
#include "platform/images/BmpRunLength.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <vector>

namespace kv::images {
namespace {

// More bits than 8 in a channel: worth a 16-bit picture.
bool isDeep(quint32 mask) {
    return mask != 0 && mask >> std::countr_zero(mask) > 0xFF;
}

// One channel of 16- or 32-bit pixels: its mask, scaled from however many bits it has to the full range of 8 or
// 16 bits. Channels of up to 16 bits are scaled by a table made once; wider ones (rare) value by value.
class Channel {
public:
    // `absent`: the value of a channel without a mask (0 for a colour, the full range for an opaque alpha).
    Channel(quint32 mask, quint32 fullRange, quint32 absent) : m_mask(mask), m_full(fullRange), m_absent(absent) {
        if (mask == 0)
            return;
        m_shift = std::countr_zero(mask);
        m_largest = mask >> m_shift;
        if (m_largest <= 0xFFFF) {
            m_table.resize(size_t(m_largest) + 1);
            for (quint32 value = 0; value <= m_largest; ++value)
                m_table[value] = quint16(scale(value));
        }
    }
    quint32 operator()(quint32 pixel) const {
        if (m_mask == 0)
            return m_absent;
        const quint32 value = (pixel & m_mask) >> m_shift;
        return m_table.empty() ? scale(value) : m_table[value];
    }

private:
    quint32 scale(quint32 value) const { return quint32((quint64(value) * m_full + m_largest / 2) / m_largest); }

    quint32 m_mask;
    quint32 m_full;
    quint32 m_absent;
    int m_shift = 0;
    quint32 m_largest = 0;
    std::vector<quint16> m_table;
};

// The stored row `stored` (0 first in the file) as a row of the picture.
int pictureRow(const BmpLayout &layout, qint64 stored) {
    return int(layout.topDown ? stored : layout.height - 1 - stored);
}

QImage paletteImage(const BmpLayout &layout, const uchar *file) {
    QImage image(int(layout.width), int(layout.height), QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    // Indices past the palette the file holds show black, as they do where the palette is read from memory.
    QList<QRgb> colours(1 << layout.bitsPerPixel, qRgb(0, 0, 0));
    for (int i = 0; i < layout.paletteEntries; ++i) {
        const uchar *entry = file + layout.paletteAt + qsizetype(i) * layout.paletteEntryBytes;
        colours[i] = qRgb(entry[2], entry[1], entry[0]);
    }
    image.setColorTable(colours);
    return image;
}

void readIndexedRows(const BmpLayout &layout, const uchar *file, QImage &image) {
    const int bits = layout.bitsPerPixel;
    const uint valueMask = (1u << bits) - 1;
    for (qint64 stored = 0; stored < layout.height; ++stored) {
        const uchar *in = file + layout.pixelsAt + stored * layout.rowBytes();
        uchar *out = image.scanLine(pictureRow(layout, stored));
        if (bits == 8) {
            std::copy_n(in, layout.width, out);
            continue;
        }
        for (qint64 x = 0; x < layout.width; ++x) {
            const qint64 bit = x * bits;
            out[x] = uchar((in[bit / 8] >> (8 - bits - bit % 8)) & valueMask);
        }
    }
}

void readTrueColourRows(const BmpLayout &layout, const uchar *file, QImage &image) {
    for (qint64 stored = 0; stored < layout.height; ++stored) {
        const uchar *in = file + layout.pixelsAt + stored * layout.rowBytes();
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(pictureRow(layout, stored)));
        for (qint64 x = 0; x < layout.width; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
}

void readMaskedRows(const BmpLayout &layout, const uchar *file, QImage &image, bool deep) {
    const quint32 full = deep ? 0xFFFF : 0xFF;
    const Channel red(layout.masks[0], full, 0), green(layout.masks[1], full, 0), blue(layout.masks[2], full, 0),
        alpha(layout.masks[3], full, full);
    const int bytes = layout.bitsPerPixel / 8;
    for (qint64 stored = 0; stored < layout.height; ++stored) {
        const uchar *in = file + layout.pixelsAt + stored * layout.rowBytes();
        uchar *out = image.scanLine(pictureRow(layout, stored));
        for (qint64 x = 0; x < layout.width; ++x, in += bytes) {
            const quint32 pixel = bytes == 2 ? qFromLittleEndian<quint16>(in) : qFromLittleEndian<quint32>(in);
            if (deep)
                reinterpret_cast<QRgba64 *>(out)[x] = QRgba64::fromRgba64(quint16(red(pixel)), quint16(green(pixel)),
                                                                          quint16(blue(pixel)), quint16(alpha(pixel)));
            else
                reinterpret_cast<QRgb *>(out)[x] =
                    qRgba(int(red(pixel)), int(green(pixel)), int(blue(pixel)), int(alpha(pixel)));
        }
    }
}

} // namespace

std::optional<QImage> decodeBmp(const QByteArray &fileBytes) {
    const std::optional<BmpLayout> layout = readBmpLayout(fileBytes);
    if (!layout || !layout->isDecoded())
        return std::nullopt;
    const auto *file = reinterpret_cast<const uchar *>(fileBytes.constData());
    const qsizetype size = fileBytes.size();
    const bool runLength =
        layout->coding == BmpLayout::Coding::RunLength8 || layout->coding == BmpLayout::Coding::RunLength4;
    const qint64 stored = qint64(size) - qint64(layout->pixelsAt);
    // Compared by division: the product of a hostile header's sides and row length overflows.
    if (!runLength && (stored < 0 || layout->rowBytes() > stored / layout->height))
        return std::nullopt;

    QImage image;
    if (layout->hasPalette()) {
        image = paletteImage(*layout, file);
        if (image.isNull())
            return std::nullopt;
        if (runLength) {
            image.fill(0); // pixels the codes jump over
            const bool whole = walkRunLengthCodes(fileBytes, *layout, [&](qint64 row, qint64 x, uchar index) {
                image.scanLine(pictureRow(*layout, row))[x] = index;
            });
            if (!whole)
                return std::nullopt;
        } else {
            readIndexedRows(*layout, file, image);
        }
    } else if (layout->bitsPerPixel == 24) {
        image = QImage(int(layout->width), int(layout->height), QImage::Format_RGB32);
        if (image.isNull())
            return std::nullopt;
        readTrueColourRows(*layout, file, image);
    } else {
        const bool deep = std::any_of(layout->masks.begin(), layout->masks.end(), isDeep);
        const QImage::Format format = deep ? (layout->hasAlpha() ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                                           : (layout->hasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image = QImage(int(layout->width), int(layout->height), format);
        if (image.isNull())
            return std::nullopt;
        readMaskedRows(*layout, file, image, deep);
    }
    if (layout->dotsPerMeterX > 0 && layout->dotsPerMeterY > 0) {
        image.setDotsPerMeterX(layout->dotsPerMeterX);
        image.setDotsPerMeterY(layout->dotsPerMeterY);
    }
    return image;
}

} // namespace kv::images
