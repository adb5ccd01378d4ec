// SPDX-License-Identifier: MIT
#include "platform/images/CutShort.h"

#include "platform/ContentTypes.h"
#include "platform/PlatformError.h"
#include "platform/UserFiles.h"
#include "platform/images/BmpImageData.h"
#include "platform/images/GifImageData.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/TiffPages.h"

#include <QSet>
#include <QtEndian>

#include <functional>

namespace kv::images {
namespace {

// Enough of any format's start to recognise it.
constexpr qint64 sniffedBytes = 4096;

const uchar *bytesOf(const QByteArray &bytes) {
    return reinterpret_cast<const uchar *>(bytes.constData());
}

// Chunks from the signature on, read through `readAt(offset, length)`: a cut file has a chunk running past its
// end, or ends before "IEND".
bool pngEndsEarly(const std::function<QByteArray(qint64, qint64)> &readAt, qint64 size) {
    qint64 at = 8;
    while (at + 8 <= size) {
        const QByteArray header = readAt(at, 8);
        if (header.size() < 8)
            return true;
        const qint64 end = at + 12 + qFromBigEndian<quint32>(header.constData());
        if (end > size)
            return true;
        if (header.sliced(4) == "IEND")
            return false;
        at = end;
    }
    return true;
}

// Segments up to the first scan, then the scan's data up to the end-of-image marker (0xFF is never followed by
// 0xD9 inside coded data). Thumbnails carry their own end marker, but inside segments that are skipped whole.
bool jpegEndsEarly(const QByteArray &bytes) {
    const uchar *p = bytesOf(bytes);
    qsizetype at = 2;
    while (at + 4 <= bytes.size()) {
        if (p[at] != 0xFF)
            return false; // not a marker where one belongs: damaged, not cut
        const uchar marker = p[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9)
            return false;
        const qsizetype end = at + 2 + qFromBigEndian<quint16>(p + at + 2);
        if (end > bytes.size())
            return true;
        if (marker == 0xDA) // the first scan: its data runs to the end marker
            return bytes.indexOf("\xFF\xD9", end) < 0;
        at = end;
    }
    return true;
}

// The RIFF header gives the length of everything after it.
bool webpEndsEarly(const QByteArray &bytes) {
    return bytes.size() < 12 || qint64(qFromLittleEndian<quint32>(bytesOf(bytes) + 4)) + 8 > bytes.size();
}

// Top-level boxes: a cut file has one running past its end before the file type, the metadata and the coded
// data were all whole (what follows those is no part of the picture).
bool heifEndsEarly(const QByteArray &bytes) {
    const uchar *p = bytesOf(bytes);
    QSet<QByteArray> whole;
    qint64 at = 0;
    while (!(whole.contains("ftyp") && whole.contains("meta") && whole.contains("mdat"))) {
        if (at + 8 > bytes.size())
            return true;
        quint64 size = qFromBigEndian<quint32>(p + at);
        if (size == 0)
            return false; // the last box runs to the end of the file, whatever its length
        if (size == 1) {
            if (at + 16 > bytes.size())
                return true;
            size = qFromBigEndian<quint64>(p + at + 8);
        }
        if (size < 8)
            return false; // damaged, not cut
        if (size > quint64(bytes.size() - at))
            return true;
        whole.insert(bytes.sliced(at + 4, 4));
        at += qint64(size);
    }
    return false;
}

// The directory of icons at the start tells where the first one lies (Qt's reader reads it first).
bool icoEndsEarly(const QByteArray &bytes) {
    if (bytes.size() < 6 + 16)
        return true;
    const uchar *p = bytesOf(bytes);
    const quint64 length = qFromLittleEndian<quint32>(p + 6 + 8);
    const quint64 offset = qFromLittleEndian<quint32>(p + 6 + 12);
    return offset + length > quint64(bytes.size());
}

} // namespace

bool endsEarly(const QByteArray &fileBytes, const QString &typeIdentifier) {
    if (typeIdentifier == types::png) {
        const auto readAt = [&fileBytes](qint64 offset, qint64 length) { return fileBytes.mid(offset, length); };
        return pngEndsEarly(readAt, fileBytes.size());
    }
    if (typeIdentifier == types::jpeg)
        return jpegEndsEarly(fileBytes);
    if (typeIdentifier == types::webp)
        return webpEndsEarly(fileBytes);
    if (typeIdentifier == types::heic || typeIdentifier == types::heif
        || typeIdentifier == QLatin1String("public.avif"))
        return heifEndsEarly(fileBytes);
    if (typeIdentifier == types::tiff)
        return tiffFirstPageEndsEarly(fileBytes);
    if (typeIdentifier == types::gif)
        return !gifFirstImageIsWhole(fileBytes);
    if (typeIdentifier == types::bmp)
        return !bmpPixelsAreWhole(fileBytes);
    if (typeIdentifier == types::ico)
        return icoEndsEarly(fileBytes);
    return false;
}

bool fileEndsEarly(const QString &path) {
    try {
        userfiles::OpenFile file(path);
        const QString type = imageTypeOfData(file.head(sniffedBytes));
        // A large PNG is walked by its chunks' headers, not read whole.
        if (type == types::png)
            return pngEndsEarly([&file](qint64 offset, qint64 length) { return file.readAt(offset, length); },
                                file.size());
        return endsEarly(file.readAll(), type);
    } catch (const PlatformError &) {
        return false;
    }
}

bool readerFillsInMissingData(const QString &typeIdentifier) {
    return typeIdentifier == types::gif || typeIdentifier == types::bmp || typeIdentifier == types::ico;
}

} // namespace kv::images
