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

} // namespace kv::test
