// SPDX-License-Identifier: MIT
#include "platform/images/HeaderChecks.h"

#include <QtEndian>

namespace kv::images {

QSize gifScreenSize(const QByteArray& fileBytes) {
    if (fileBytes.size() < 10)
        return {};
    const auto* p = reinterpret_cast<const uchar*>(fileBytes.constData());
    // After the six-byte signature and version, the GIF header gives the screen width and height
    // as little-endian 16-bit values at offsets 6 and 8.
    return QSize(qFromLittleEndian<quint16>(p + 6), qFromLittleEndian<quint16>(p + 8));
}

} // namespace kv::images
