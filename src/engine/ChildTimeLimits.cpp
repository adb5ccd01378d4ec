// SPDX-License-Identifier: MIT
#include "engine/ChildTimeLimits.h"

#include "platform/UserFiles.h"

#include <QtEndian>

namespace kv {

std::chrono::milliseconds timeLimitForPicture(std::chrono::milliseconds base, const QString &pngPath) {
    // The signature, then the header chunk: its length and type, the width and the height.
    const QByteArray head = userfiles::readHead(pngPath, 24);
    if (head.size() < 24 || !head.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)) || head.mid(12, 4) != "IHDR")
        return base;
    const qint64 pixels =
        qint64(qFromBigEndian<quint32>(head.constData() + 16)) * qint64(qFromBigEndian<quint32>(head.constData() + 20));
    constexpr qint64 included = 16'000'000;
    if (pixels <= included)
        return base;
    return base + std::chrono::milliseconds((pixels - included) / 1000);
}

} // namespace kv
