// SPDX-License-Identifier: MIT
#include "support/ImageBytes.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

#include <png.h>
#include <zlib.h>

#include <vector>

#include <webp/encode.h>
#include <webp/mux.h>

namespace kv::test {

// Qt saves each page as its own single-page TIFF, then tiffcp joins them into joined.tif, the last
// argument, with -8 placed before every file name. Any page Qt cannot save, a missing
// /usr/bin/tiffcp, a crash or a non-zero exit gives an empty array. waitForFinished(-1) waits with
// no time limit.
QByteArray joinedTiff(const QList<QImage>& pages, bool bigTiff) {
    QTemporaryDir dir;
    QStringList arguments;
    if (bigTiff)
        arguments << QStringLiteral("-8");
    for (qsizetype i = 0; i < pages.size(); ++i) {
        arguments << dir.filePath(QStringLiteral("page%1.tif").arg(i));
        if (!pages[i].save(arguments.last(), "TIFF"))
            return {};
    }
    arguments << dir.filePath(QStringLiteral("joined.tif"));
    QProcess tiffcp;
    tiffcp.start(QStringLiteral("/usr/bin/tiffcp"), arguments);
    if (!tiffcp.waitForFinished(-1) || tiffcp.exitStatus() != QProcess::NormalExit || tiffcp.exitCode() != 0)
        return {};
    QFile joined(arguments.last());
    return joined.open(QIODevice::ReadOnly) ? joined.readAll() : QByteArray();
}

// The frames are added at timestamps 0 and 100. The final add with no picture at 200 ends the
// animation, which gives the blue frame its 100 ms too.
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
        // The lossless coding works on ARGB pictures. The import reads the RGBA rows using the
        // image's bytesPerLine stride.
        picture.use_argb = 1;
        picture.width = frameSize.width();
        picture.height = frameSize.height();
        WebPPictureImportRGBA(&picture, frame.constBits(), int(frame.bytesPerLine()));
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        // Each picture is freed right after its add, before the next loop turn sets up a new one.
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    // QByteArray copies the bytes, so they outlive WebPDataClear freeing the assembled buffer.
    const QByteArray file(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return file;
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt chooses the compression and the chunks. If saving fails, bytes stays empty.
    image.save(&buffer, "PNG");
    return bytes;
}

namespace {

// PNG keeps every integer as four big-endian bytes; for example, 13 becomes 00 00 00 0D.
QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The length counts only the contents, never the type, while the CRC-32 covers type and contents.
// An empty IEND is therefore a zero length, "IEND" and the CRC of those four letters.
QByteArray chunk(const QByteArray& type, const QByteArray& contents) {
    const QByteArray body = type + contents;
    return bigEndian(quint32(contents.size())) + body
           + bigEndian(quint32(::crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

} // namespace

QByteArray pngByLibpng(const QImage& image, const LibpngCoding& coding) {
    const bool alpha = image.hasAlphaChannel();
    // Converting to byte-ordered RGBA8888 or RGB888 makes each scan line match the 8-bit colour
    // type declared in the header below.
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The write callback appends every block libpng produces to bytes, and the flush callback does
    // nothing.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t size) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(size));
        },
        [](png_structp) {});
    png_set_compression_level(png, coding.level);
    // A filters value of 0 leaves libpng's default filter choice alone.
    if (coding.filters != 0)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, coding.filters);
    png_set_IHDR(png, info, png_uint_32(pixels.width()), png_uint_32(pixels.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 coding.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (coding.resolution)
        png_set_pHYs(png, info, png_uint_32(image.dotsPerMeterX()), png_uint_32(image.dotsPerMeterY()),
                     PNG_RESOLUTION_METER);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // The row pointers point into pixels' scan lines, and pixels lives until png_write_image has
    // read them.
    for (int y = 0; y < pixels.height(); ++y)
        rows.push_back(const_cast<png_bytep>(pixels.constScanLine(y)));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

QByteArray pngWithChunks(const QImage& image, const QList<std::pair<QByteArray, QByteArray>>& chunks) {
    // Only a Format_Grayscale8 image stays gray. Every other format becomes RGB888, which drops
    // alpha.
    const bool gray = image.format() == QImage::Format_Grayscale8;
    const QImage rgb = gray ? image : image.convertToFormat(QImage::Format_RGB888);
    const int channels = gray ? 1 : 3;
    QByteArray rows;
    for (int y = 0; y < rgb.height(); ++y) {
        rows.append('\0'); // no filter
        // Each row is filter byte 0 followed by width × channels bytes; a 10-pixel RGB row takes 1
        // + 30 bytes.
        rows.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * channels);
    }
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    // Width and height (4 bytes each) plus the five trailing bytes give the 13-byte header body.
    out += chunk("IHDR", bigEndian(quint32(rgb.width())) + bigEndian(quint32(rgb.height()))
                             + QByteArray(gray ? "\x08\x00\x00\x00\x00" : "\x08\x02\x00\x00\x00", 5));
    // The caller's chunks go in exactly as given and in their order, between IHDR and the single
    // IDAT.
    for (const auto& [type, contents] : chunks)
        out += chunk(type, contents);
    out += chunk("IDAT", qCompress(rows).mid(4)); // a zlib stream after Qt's length prefix
    // With no caller chunks the file is the 8-byte signature, IHDR, one IDAT and IEND, and
    // animatedPng relies on this layout.
    return out + chunk("IEND", {});
}

// frames.first() requires at least one frame. Every frame is coded separately by pngWithChunks,
// and its pixel data is lifted out.
QByteArray animatedPng(const QList<QImage>& frames, bool defaultImageIsFrame) {
    // Each frame's pixels as the plain file above codes them, its image data taken out of that file.
    const auto imageData = [](const QImage& image) {
        const QByteArray file = pngWithChunks(image, {});
        // The 4-byte length sits just before "IDAT", and the data starts 8 bytes after that
        // length. Because pngWithChunks writes one IDAT, this takes all of the frame's data.
        const qsizetype at = file.indexOf("IDAT") - 4;
        const quint32 length = qFromBigEndian<quint32>(file.constData() + at);
        return file.mid(at + 8, length);
    };
    const QImage& first = frames.first();
    const QByteArray plain = pngWithChunks(first, {});
    // 8 bytes of signature plus IHDR's 4 + 4 + 13 + 4 = 25.
    QByteArray out = plain.left(8 + 25); // the signature and the header
    // The frame count includes the default image only when it is a frame. Three frames with
    // defaultImageIsFrame false give acTL a count of 2.
    const qsizetype animated = defaultImageIsFrame ? frames.size() : frames.size() - 1;
    out += chunk("acTL", bigEndian(quint32(animated)) + bigEndian(quint32(0)));
    // fcTL and fdAT share one sequence counter, which the lambda takes by reference. Two frames as
    // animation give fcTL 0, IDAT, fcTL 1, fdAT 2.
    quint32 sequence = 0;
    const auto control = [&](const QImage& frame) {
        // Whole frame at the origin, shown 1/10 s, nothing disposed, drawn over nothing.
        return chunk("fcTL", bigEndian(sequence++) + bigEndian(quint32(frame.width()))
                                 + bigEndian(quint32(frame.height())) + bigEndian(quint32(0)) + bigEndian(quint32(0))
                                 + QByteArray("\x00\x01\x00\x0a\x00\x00", 6));
    };
    // The default image joins the animation only when an fcTL comes before the IDAT.
    if (defaultImageIsFrame)
        out += control(first);
    out += chunk("IDAT", imageData(first));
    for (qsizetype i = 1; i < frames.size(); ++i) {
        out += control(frames[i]);
        // fdAT is the frame's sequence number followed by the same zlib data an IDAT would carry.
        out += chunk("fdAT", bigEndian(sequence++) + imageData(frames[i]));
    }
    return out + chunk("IEND", {});
}

QByteArray gammaChunk(double fileGamma) {
    // gAMA holds gamma × 100000, rounded; 0.45455 becomes 45455.
    return bigEndian(quint32(std::lround(fileGamma * 100000)));
}

QByteArray chromaticitiesChunk(const std::array<double, 8>& points) {
    QByteArray contents;
    for (const double point : points)
        contents += bigEndian(quint32(std::lround(point * 100000)));
    return contents;
}

QByteArray rawProfileChunk(const QByteArray& type, const QByteArray& keyword, const QByteArray& bytes,
                           bool compressed) {
    // The profile name is the keyword's last word in lower case, so "Raw profile type exif" gives
    // "exif". The length is the byte count right-justified in 8 characters, so 100 bytes gives "
    // 100".
    QByteArray text = "\n" + keyword.mid(keyword.lastIndexOf(' ') + 1).toLower() + "\n"
                      + QByteArray::number(bytes.size()).rightJustified(8, ' ') + "\n";
    const QByteArray hex = bytes.toHex();
    // 72 hex digits per line are 36 bytes of the profile; 100 bytes give lines of 72, 72 and 56
    // digits.
    for (qsizetype at = 0; at < hex.size(); at += 72)
        text += hex.mid(at, 72) + "\n";
    const QByteArray deflated = qCompress(text).mid(4); // the zlib stream, without Qt's length before it
    const QByteArray named = keyword + QByteArray(1, '\0');
    // zTXt is the keyword, its NUL, compression method 0 and the deflated text. It is compressed
    // whatever `compressed` says.
    if (type == "zTXt")
        return named + QByteArray(1, '\0') + deflated;
    if (type == "iTXt") // compression flag and method, then an empty language tag and translated keyword
        return named + (compressed ? QByteArray("\1\0", 2) : QByteArray(2, '\0')) + QByteArray(2, '\0')
               + (compressed ? deflated : text);
    // Any other type, tEXt among them, gets the text uncompressed right after the keyword's NUL.
    return named + text;
}

QByteArray jpegWithManySegments(const QByteArray& jpeg, int count) {
    // Marker, length 20, "ICC_PROFILE\0", chunk 1 of 2, four bytes of profile: a profile that never completes,
    // which exiv2 gathers again for every further chunk.
    static const QByteArray segment("\xFF\xE2\x00\x14" "ICC_PROFILE\x00" "\x01\x02" "abcd", 22);
    // Each copy is 22 bytes and goes in right after the 2-byte start marker, so count 1000 adds
    // 22000 bytes.
    return jpeg.left(2) + segment.repeated(count) + jpeg.mid(2);
}

QByteArray jpegWithRepeatedScan(const QByteArray& progressiveJpeg, int count) {
    // A read past the end yields 0, so the length bytes of a cut-off segment never read outside
    // the array.
    const auto byteAt = [&](qsizetype at) { return at < progressiveJpeg.size() ? uchar(progressiveJpeg[at]) : 0; };
    // Each scan is its SOS segment and the entropy-coded data up to the next marker that is neither a stuffed
    // byte nor a restart marker.
    qsizetype scanStart = -1;
    qsizetype scanEnd = -1;
    // Segments are walked from offset 2. The walk stops at the end marker, at a byte other than
    // 0xFF where a marker should be, or when fewer than 4 bytes remain. Each step jumps 2 + the
    // big-endian length, which counts its own two bytes.
    for (qsizetype at = 2; at + 4 <= progressiveJpeg.size() && byteAt(at) == 0xFF && byteAt(at + 1) != 0xD9;) {
        const bool scan = byteAt(at + 1) == 0xDA;
        const qsizetype start = at;
        at += 2 + (byteAt(at + 2) << 8 | byteAt(at + 3));
        if (!scan)
            continue;
        // Skips the entropy-coded data. 0xFF followed by 0 is a stuffed byte and 0xD0–0xD7 are
        // restart markers; both are passed over, and the scan ends at any other marker or at the
        // last byte.
        while (at + 1 < progressiveJpeg.size()
               && !(byteAt(at) == 0xFF && byteAt(at + 1) != 0 && (byteAt(at + 1) < 0xD0 || byteAt(at + 1) > 0xD7)))
            ++at;
        // Each later scan overwrites these, so only the last one is kept.
        scanStart = start;
        scanEnd = at;
    }
    // With no SOS segment found, the result is empty.
    if (scanStart < 0)
        return {};
    const QByteArray lastScan = progressiveJpeg.mid(scanStart, scanEnd - scanStart);
    // The copies go in right after the last scan, before whatever follows it, usually the end
    // marker.
    return progressiveJpeg.left(scanEnd) + lastScan.repeated(count) + progressiveJpeg.mid(scanEnd);
}

} // namespace kv::test
