// SPDX-License-Identifier: MIT
#include "support/ImageBytes.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <webp/encode.h>
#include <webp/mux.h>

namespace kv::test {

QByteArray animatedWebP(QSize frameSize) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(frameSize.width(), frameSize.height(), &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::blue)}) {
        QImage frame(frameSize, QImage::Format_RGBA8888);
        frame.fill(colour);
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = frameSize.width();
        picture.height = frameSize.height();
        WebPPictureImportRGBA(&picture, frame.constBits(), int(frame.bytesPerLine()));
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    const QByteArray file(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return file;
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray jpegWithManySegments(const QByteArray& jpeg, int count) {
    // Marker, length 20, "ICC_PROFILE\0", chunk 1 of 2, four bytes of profile: a profile that never completes,
    // which exiv2 gathers again for every further chunk.
    static const QByteArray segment("\xFF\xE2\x00\x14" "ICC_PROFILE\x00" "\x01\x02" "abcd", 22);
    return jpeg.left(2) + segment.repeated(count) + jpeg.mid(2);
}

QByteArray jpegWithRepeatedScan(const QByteArray& progressiveJpeg, int count) {
    const auto byteAt = [&](qsizetype at) { return at < progressiveJpeg.size() ? uchar(progressiveJpeg[at]) : 0; };
    // Each scan is its SOS segment and the entropy-coded data up to the next marker that is neither a stuffed
    // byte nor a restart marker.
    qsizetype scanStart = -1;
    qsizetype scanEnd = -1;
    for (qsizetype at = 2; at + 4 <= progressiveJpeg.size() && byteAt(at) == 0xFF && byteAt(at + 1) != 0xD9;) {
        const bool scan = byteAt(at + 1) == 0xDA;
        const qsizetype start = at;
        at += 2 + (byteAt(at + 2) << 8 | byteAt(at + 3));
        if (!scan)
            continue;
        while (at + 1 < progressiveJpeg.size()
               && !(byteAt(at) == 0xFF && byteAt(at + 1) != 0 && (byteAt(at + 1) < 0xD0 || byteAt(at + 1) > 0xD7)))
            ++at;
        scanStart = start;
        scanEnd = at;
    }
    if (scanStart < 0)
        return {};
    const QByteArray lastScan = progressiveJpeg.mid(scanStart, scanEnd - scanStart);
    return progressiveJpeg.left(scanEnd) + lastScan.repeated(count) + progressiveJpeg.mid(scanEnd);
}

} // namespace kv::test
