// SPDX-License-Identifier: MIT
#include "platform/images/HeaderChecks.h"

#include <QtEndian>

#include <cstdlib>

namespace kv::images {

QSize gifScreenSize(const QByteArray& fileBytes) {
    if (fileBytes.size() < 10)
        return {};
    const auto* p = reinterpret_cast<const uchar*>(fileBytes.constData());
    return QSize(qFromLittleEndian<quint16>(p + 6), qFromLittleEndian<quint16>(p + 8));
}

bool bmpHoldsAllRows(const QByteArray& fileBytes) {
    if (fileBytes.size() < 26)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(fileBytes.constData());
    const quint32 dataOffset = qFromLittleEndian<quint32>(p + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(p + 14);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bitsPerPixel = 0;
    quint32 compression = 0;
    if (headerSize == 12) { // OS/2 header: 16-bit sizes, never compressed
        width = qFromLittleEndian<quint16>(p + 18);
        height = qFromLittleEndian<quint16>(p + 20);
        bitsPerPixel = qFromLittleEndian<quint16>(p + 24);
    } else {
        if (fileBytes.size() < 34)
            return false;
        width = qFromLittleEndian<qint32>(p + 18);
        height = std::llabs(qFromLittleEndian<qint32>(p + 22));
        bitsPerPixel = qFromLittleEndian<quint16>(p + 28);
        compression = qFromLittleEndian<quint32>(p + 30);
    }
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6; // RGB or bit fields
    if (!uncompressed)
        return true;
    const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    return qint64(dataOffset) + rowBytes * height <= fileBytes.size();
}

} // namespace kv::images
