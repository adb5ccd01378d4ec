// SPDX-License-Identifier: MIT
#include "platform/ContentTypes.h"

#include "platform/PathBytes.h"
#include "platform/UserFiles.h"
#include "platform/images/ImageTypes.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sys/stat.h>
#include <zlib.h>

namespace kv {
namespace {

// True as soon as any listed name is the type itself or one of its ancestors, tried in list order;
// an empty list gives false.
bool inherits(const QMimeType& type, const QStringList& names) {
    for (const QString& name : names) {
        if (type.inherits(name))
            return true;
    }
    return false;
}

// The type's own name is tested first, since allAncestors lists only its parents and theirs.
bool hasAncestorWithPrefix(const QMimeType& type, const QString& prefix) {
    if (type.name().startsWith(prefix))
        return true;
    for (const QString& ancestor : type.allAncestors()) {
        if (ancestor.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

// Nothing when the path does not exist or no valid type is found. The groups are tried in a fixed
// order, so a type with ancestors in several groups lands in the earliest one that matches.
std::optional<ContentGroup> contentGroupOfFile(const QString& path) {
    if (!userfiles::exists(path))
        return std::nullopt;
    // Folders, FIFOs and devices are never opened: reading a FIFO would wait for a writer.
    if (!userfiles::isRegularFile(path))
        return ContentGroup::Other;
    static const QMimeDatabase database; // QMimeDatabase is thread-safe
    // The file name and up to the first 4096 bytes go to the database together, which weighs both
    // to pick one type.
    const QMimeType type =
        database.mimeTypeForFileNameAndData(QFileInfo(path).fileName(), userfiles::readHead(path, 4096));
    // An invalid type gives nothing rather than Other, so a caller can tell an unjudged file from
    // one judged to be in no group.
    if (!type.isValid())
        return std::nullopt;
    if (hasAncestorWithPrefix(type, QStringLiteral("image/")))
        return ContentGroup::Image;
    if (hasAncestorWithPrefix(type, QStringLiteral("video/")))
        return ContentGroup::Movie;
    if (hasAncestorWithPrefix(type, QStringLiteral("audio/")))
        return ContentGroup::Audio;
    // Archives are matched by these named types rather than by a prefix, since they share
    // application/ with documents such as the PDF tested next.
    if (inherits(type, {QStringLiteral("application/zip"), QStringLiteral("application/x-tar"),
                        QStringLiteral("application/gzip"), QStringLiteral("application/x-7z-compressed"),
                        QStringLiteral("application/vnd.rar"), QStringLiteral("application/x-rar"),
                        QStringLiteral("application/x-bzip2"), QStringLiteral("application/x-xz"),
                        QStringLiteral("application/x-cd-image"), QStringLiteral("application/x-apple-diskimage"),
                        QStringLiteral("application/x-compressed-tar")}))
        return ContentGroup::Archive;
    // PDF is matched by exact name only, so a type that merely inherits from it is not put in this
    // group.
    if (type.name() == QLatin1String("application/pdf"))
        return ContentGroup::Pdf;
    // Text comes after every specific group, so it gets only what none of them claimed.
    if (hasAncestorWithPrefix(type, QStringLiteral("text/")))
        return ContentGroup::Text;
    return ContentGroup::Other;
}

namespace {

// The fallback for a name that gives no known type; contentTypeOfFile compares against it to
// decide whether to read the content.
const QString dataType = QStringLiteral("public.data");
const QString avifType = QStringLiteral("public.avif");

// The raw files of cameras, by extension in lower case. Most are TIFF files inside, whose first image is only
// the camera's preview: they are known by name, so that their content does not pass them off as TIFF images.
const QHash<QString, QString>& cameraRawTypesByExtension() {
    // Built once on first use; a function-local static is initialised only once, even when several
    // threads reach it.
    static const QHash<QString, QString> table{
        {QStringLiteral("dng"), QStringLiteral("com.adobe.raw-image")},
        {QStringLiteral("nef"), QStringLiteral("com.nikon.raw-image")},
        {QStringLiteral("nrw"), QStringLiteral("com.nikon.nrw-raw-image")},
        {QStringLiteral("cr2"), QStringLiteral("com.canon.cr2-raw-image")},
        {QStringLiteral("cr3"), QStringLiteral("com.canon.cr3-raw-image")},
        {QStringLiteral("crw"), QStringLiteral("com.canon.crw-raw-image")},
        {QStringLiteral("arw"), QStringLiteral("com.sony.arw-raw-image")},
        {QStringLiteral("srf"), QStringLiteral("com.sony.raw-image")},
        {QStringLiteral("sr2"), QStringLiteral("com.sony.sr2-raw-image")},
        {QStringLiteral("orf"), QStringLiteral("com.olympus.raw-image")},
        {QStringLiteral("pef"), QStringLiteral("com.pentax.raw-image")},
        {QStringLiteral("srw"), QStringLiteral("com.samsung.raw-image")},
        {QStringLiteral("raf"), QStringLiteral("com.fuji.raw-image")},
        {QStringLiteral("rw2"), QStringLiteral("com.panasonic.rw2-raw-image")},
        {QStringLiteral("raw"), QStringLiteral("com.panasonic.raw-image")},
        {QStringLiteral("rwl"), QStringLiteral("com.leica.rwl-raw-image")},
        {QStringLiteral("3fr"), QStringLiteral("com.hasselblad.3fr-raw-image")},
        {QStringLiteral("fff"), QStringLiteral("com.hasselblad.fff-raw-image")},
        {QStringLiteral("iiq"), QStringLiteral("com.phaseone.raw-image")},
        {QStringLiteral("erf"), QStringLiteral("com.epson.raw-image")},
        {QStringLiteral("dcr"), QStringLiteral("com.kodak.raw-image")},
        {QStringLiteral("kdc"), QStringLiteral("com.kodak.raw-image")},
        {QStringLiteral("mos"), QStringLiteral("com.leafamerica.raw-image")},
        {QStringLiteral("mrw"), QStringLiteral("com.konicaminolta.raw-image")},
        {QStringLiteral("x3f"), QStringLiteral("com.sigma.raw-image")},
    };
    return table;
}

// Extensions in lower case; the identifiers are the ones the system's file resource values give.
const QHash<QString, QString>& typesByExtension() {
    // The caller lowers the extension before the lookup, so "PNG" and "png" both match; several
    // extensions share one identifier (jpg, jpeg, jpe, jfif).
    static const QHash<QString, QString> table{
        {QStringLiteral("png"), types::png},
        {QStringLiteral("jpg"), types::jpeg},
        {QStringLiteral("jpeg"), types::jpeg},
        {QStringLiteral("jpe"), types::jpeg},
        {QStringLiteral("jfif"), types::jpeg},
        {QStringLiteral("heic"), types::heic},
        {QStringLiteral("heics"), types::heic},
        {QStringLiteral("heif"), types::heif},
        {QStringLiteral("hif"), types::heif},
        {QStringLiteral("avif"), avifType},
        {QStringLiteral("webp"), types::webp},
        {QStringLiteral("tif"), types::tiff},
        {QStringLiteral("tiff"), types::tiff},
        {QStringLiteral("bmp"), types::bmp},
        {QStringLiteral("dib"), types::bmp},
        {QStringLiteral("ico"), types::ico},
        {QStringLiteral("svg"), types::svg},
        {QStringLiteral("svgz"), types::svg},
        {QStringLiteral("gif"), types::gif},
        {QStringLiteral("pdf"), QStringLiteral("com.adobe.pdf")},
        {QStringLiteral("txt"), QStringLiteral("public.plain-text")},
        {QStringLiteral("zip"), QStringLiteral("public.zip-archive")},
    };
    // The two tables share no key, so merging them loses no entry; the merged copy is built once
    // and reused.
    static const QHash<QString, QString> withCameraRaw = [] {
        QHash<QString, QString> all = table;
        all.insert(cameraRawTypesByExtension());
        return all;
    }();
    return withCameraRaw;
}

// A read that would pass the end gives 0, which each caller here takes as no match.
quint32 readLittle32(const QByteArray& bytes, qsizetype at) {
    if (at + 4 > bytes.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// A short head gives 0 here too, and 0 fails the box-size test in imageTypeOfData.
quint32 readBig32(const QByteArray& bytes, qsizetype at) {
    if (at + 4 > bytes.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// Compares `length` raw bytes at offset `at`, embedded zero bytes included; a head too short for
// them gives false.
bool startsWith(const QByteArray& bytes, const char* magic, qsizetype length, qsizetype at = 0) {
    return bytes.size() >= at + length && std::equal(magic, magic + length, bytes.constData() + at);
}

// HEIF-family files open with an "ftyp" box; the major brand tells HEVC-coded HEIC from other HEIF files.
QString heifFamilyType(const QByteArray& head) {
    // The brand is the four bytes after the "ftyp" tag, at offsets 8 to 11, and the size check
    // makes sure they are there. Only this major brand is read.
    if (!startsWith(head, "ftyp", 4, 4) || head.size() < 12)
        return {};
    const QByteArray brand = head.mid(8, 4);
    static const QByteArrayList heicBrands{"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"};
    static const QByteArrayList heifBrands{"mif1", "msf1", "mif2", "miaf"};
    if (heicBrands.contains(brand))
        return types::heic;
    if (heifBrands.contains(brand))
        return types::heif;
    // AVIF gets an identifier of its own, apart from HEIC and HEIF.
    if (brand == "avif" || brand == "avis")
        return avifType;
    return {};
}

bool looksLikeSvg(const QByteArray& head) {
    // Whitespace after the optional prefix is skipped, so the tests start at the first markup
    // character.
    qsizetype at = startsWith(head, "\xEF\xBB\xBF", 3) ? 3 : 0;
    while (at < head.size() && QChar::isSpace(uchar(head.at(at))))
        ++at;
    if (at >= head.size() || head.at(at) != '<')
        return false;
    // The opening must be one a drawing can start with: an XML declaration, a comment, a doctype,
    // or the svg element itself. Any other markup is refused without searching.
    const QByteArray text = head.mid(at);
    if (!(text.startsWith("<?xml") || text.startsWith("<!--") || text.startsWith("<!DOCTYPE") ||
          text.startsWith("<svg")))
        return false;
    // Each "<svg" found must be a whole tag name followed by whitespace, '>' or '/': "<svg
    // width=…" matches, while "<svgx" is passed over and the search goes on.
    for (qsizetype found = text.indexOf("<svg"); found >= 0; found = text.indexOf("<svg", found + 1)) {
        const qsizetype next = found + 4;
        // A match that ends the head cannot be told apart from a longer name, so the test fails
        // there.
        if (next >= text.size())
            return false;
        const char c = text.at(next);
        if (QChar::isSpace(uchar(c)) || c == '>' || c == '/')
            return true;
    }
    return false;
}

// What a gzip stream's first bytes inflate to, up to `most` bytes and never more, whatever the stream would
// inflate to in all; as much as inflates where the head is cut or damaged further on.
QByteArray inflatedStart(const QByteArray& gzip, qsizetype most) {
    // The stream starts zeroed, so zlib uses its default allocator; a failed init gives an empty
    // result, which looksLikeSvg refuses.
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) // 16 over the window bits: a gzip header and trailer
        return {};
    // The output holds exactly `most` bytes, which bounds the inflating however far the stream
    // would expand.
    QByteArray start(most, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.constData()));
    // avail_in is an unsigned int, so a longer input is cut to its largest value instead of
    // wrapping.
    stream.avail_in = uInt(std::min<qsizetype>(gzip.size(), std::numeric_limits<uInt>::max()));
    stream.next_out = reinterpret_cast<Bytef*>(start.data());
    stream.avail_out = uInt(most);
    // A single call is enough. Whether it stops at a full buffer, the end of the input or damaged
    // data, the bytes written so far stay.
    inflate(&stream, Z_SYNC_FLUSH);
    // avail_out is what stayed unwritten: with 4096 given and 1000 left, the first 3096 bytes are
    // kept.
    start.truncate(most - qsizetype(stream.avail_out));
    inflateEnd(&stream);
    return start;
}

// A gzip-compressed drawing (as in an .svgz file) is told by what its start inflates to, judged as a plain one.
bool looksLikeGzippedSvg(const QByteArray& head) {
    constexpr qsizetype inflatedBytes = 4096; // as much as a plain drawing's head that is judged
    // Inflating runs only when the head opens with the expected gzip bytes, so any other file
    // costs no extra work.
    return startsWith(head, "\x1F\x8B\x08", 3) && looksLikeSvg(inflatedStart(head, inflatedBytes));
}

} // namespace

// The folder part is dropped and only the last dot counts: "a.tar.gz" is looked up as "gz" and
// gives public.data, and ".png" gives PNG.
QString contentTypeForFileName(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return dataType;
    return typesByExtension().value(name.mid(dot + 1).toLower(), dataType);
}

// stat follows links, so a link is judged by its target; a path stat cannot reach gives nothing.
std::optional<QString> contentTypeOfFile(const QString& path) {
    struct stat info {};
    if (::stat(pathBytes(path).constData(), &info) != 0)
        return std::nullopt;
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("public.folder");
    // A FIFO, socket or device is no document whatever its name says, and is never opened.
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("public.item");
    // A known extension wins and the content is then never read. A camera raw file therefore keeps
    // its raw type, and a ".png" holding JPEG bytes is still reported as PNG.
    const QString byName = contentTypeForFileName(QFileInfo(path).fileName());
    if (byName != dataType)
        return byName;
    // Content that matches no known image also falls back to public.data, never to an empty
    // string.
    const QString byContent = imageTypeOfFileContent(path);
    return byContent.isEmpty() ? dataType : byContent;
}

// The fixed byte signatures are tried first, and the drawing tests, which scan text, come last. An
// empty result means nothing matched.
QString imageTypeOfData(const QByteArray& head) {
    if (startsWith(head, "\x89PNG\r\n\x1A\n", 8))
        return types::png;
    if (startsWith(head, "\xFF\xD8\xFF", 3))
        return types::jpeg;
    if (startsWith(head, "GIF87a", 6) || startsWith(head, "GIF89a", 6))
        return types::gif;
    if (startsWith(head, "RIFF", 4) && startsWith(head, "WEBP", 4, 8))
        return types::webp;
    if (startsWith(head, "II*\0", 4) || startsWith(head, "MM\0*", 4) || startsWith(head, "II+\0", 4) ||
        startsWith(head, "MM\0+", 4))
        return types::tiff;
    // Two letters alone could open any text, so the header size at offset 14 must also be one of
    // those listed: 40 passes, 100 does not.
    if (startsWith(head, "BM", 2)) {
        // OS/2 1.x; OS/2 2.x (any length from 16 to 64) and Windows up to version 3; Windows versions 4 and 5.
        const quint32 headerSize = readLittle32(head, 14);
        if (headerSize == 12 || (headerSize >= 16 && headerSize <= 64) || headerSize == 108 || headerSize == 124)
            return types::bmp;
    }
    // Icon directory: reserved 0, type 1, at least one entry whose reserved byte is 0.
    if (startsWith(head, "\0\0\1\0", 4) && head.size() >= 22 && (uchar(head.at(4)) | uchar(head.at(5))) != 0 &&
        head.at(9) == 0)
        return types::ico;
    // The first big-endian word is the box size. Under 8 it cannot cover the size and the tag, so
    // such a head is not read as a box.
    if (readBig32(head, 0) >= 8) {
        const QString heif = heifFamilyType(head);
        if (!heif.isEmpty())
            return heif;
    }
    // A plain drawing is tried first, so an ordinary file is never inflated.
    if (looksLikeSvg(head) || looksLikeGzippedSvg(head))
        return types::svg;
    return {};
}

// The tests see only the first 4096 bytes, so a drawing whose svg element starts later is not
// found.
QString imageTypeOfFileContent(const QString& path) {
    return imageTypeOfData(userfiles::readHead(path, 4096));
}

// A linear search over eleven pairs; an identifier not listed comes back unchanged, so a camera
// raw identifier is shown as itself.
QString imageFormatName(const QString& typeIdentifier) {
    static const QList<std::pair<QString, QString>> names{
        {types::png, QStringLiteral("PNG")},   {types::jpeg, QStringLiteral("JPEG")}, {types::heic, QStringLiteral("HEIC")},
        {types::heif, QStringLiteral("HEIF")}, {avifType, QStringLiteral("AVIF")},    {types::webp, QStringLiteral("WebP")},
        {types::tiff, QStringLiteral("TIFF")}, {types::bmp, QStringLiteral("BMP")},   {types::ico, QStringLiteral("ICO")},
        {types::svg, QStringLiteral("SVG")},   {types::gif, QStringLiteral("GIF")}};
    for (const auto& [type, name] : names) {
        if (type == typeIdentifier)
            return name;
    }
    return typeIdentifier;
}

// Built once from the raw table's values. dcr and kdc share one identifier, so the set holds 24
// entries for 25 extensions.
bool isCameraRawType(const QString& typeIdentifier) {
    static const QSet<QString> types = [] {
        const QList<QString> listed = cameraRawTypesByExtension().values();
        return QSet<QString>(listed.begin(), listed.end());
    }();
    return types.contains(typeIdentifier);
}

// Camera raw types, the listed identifiers and spellings, and any name beginning with "image/"
// count. The match is exact and case-sensitive, so "Image/png" fails.
bool conformsToImage(const QString& typeIdentifier) {
    if (isCameraRawType(typeIdentifier))
        return true;
    static const QStringList imageTypes{types::png, types::jpeg, types::heic,  types::heif, types::webp,
                                        types::tiff, types::bmp, types::ico, types::svg, types::gif,
                                        avifType, QStringLiteral("public.image"), QStringLiteral("public.svg"),
                                        QStringLiteral("com.adobe.svg"), QStringLiteral("com.apple.heic")};
    return imageTypes.contains(typeIdentifier) || typeIdentifier.startsWith(QLatin1String("image/"));
}

} // namespace kv
