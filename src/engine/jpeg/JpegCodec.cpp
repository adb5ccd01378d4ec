// SPDX-License-Identifier: MIT
#include "engine/jpeg/JpegCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

#include <jpeglib.h>

#include "engine/jpeg/CompactCoefficients.h"
#include "engine/jpeg/RowPipe.h"
#include "platform/CrashRecord.h"
#include "platform/images/JpegReadGuard.h"

namespace kv::jpeg {
namespace {

// The same bounds the image readers keep: refused before any pixel is allocated.
constexpr std::uint64_t maxPixels = 268435456;
constexpr JDIMENSION maxSide = 65535;
constexpr char exifHeader[] = {'E', 'x', 'i', 'f', '\0', '\0'};
constexpr int exifMarker = JPEG_APP0 + 1;

// The library reports fatal errors through error_exit, which must not return: jump back to the call that
// set up the codec, which releases it and reports failure. Only C frames of the library lie in between.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void exitWithError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

class TiffReader {
public:
    explicit TiffReader(const QByteArray& bytes) : m_bytes(bytes) {
        if (bytes.size() >= 8) {
            m_little = bytes.startsWith("II");
            m_valid = m_little || bytes.startsWith("MM");
        }
    }
    bool valid() const { return m_valid; }
    bool little() const { return m_little; }
    std::optional<std::uint32_t> u16(qsizetype at) const {
        if (at < 0 || at + 2 > m_bytes.size())
            return std::nullopt;
        const auto b0 = static_cast<std::uint8_t>(m_bytes[at]), b1 = static_cast<std::uint8_t>(m_bytes[at + 1]);
        return m_little ? (b1 << 8 | b0) : (b0 << 8 | b1);
    }
    std::optional<std::uint32_t> u32(qsizetype at) const {
        const auto hi = u16(m_little ? at + 2 : at), lo = u16(m_little ? at : at + 2);
        if (!hi || !lo)
            return std::nullopt;
        return *hi << 16 | *lo;
    }

private:
    const QByteArray& m_bytes;
    bool m_little = false;
    bool m_valid = false;
};

// Where the value of IFD0's orientation entry (a SHORT) lies in the block.
std::optional<qsizetype> orientationValueOffset(const QByteArray& exif) {
    const TiffReader tiff(exif);
    if (!tiff.valid() || tiff.u16(2) != 42u)
        return std::nullopt;
    const auto ifd = tiff.u32(4);
    if (!ifd)
        return std::nullopt;
    const auto count = tiff.u16(qsizetype(*ifd));
    if (!count)
        return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const qsizetype entry = qsizetype(*ifd) + 2 + 12 * qsizetype(i);
        const auto tag = tiff.u16(entry);
        if (!tag || entry + 12 > exif.size())
            return std::nullopt;
        if (*tag == 0x0112)
            return tiff.u16(entry + 2) == 3u ? std::optional<qsizetype>(entry + 8) : std::nullopt;
    }
    return std::nullopt;
}

bool withinLimits(const jpeg_decompress_struct& info) {
    return info.image_width <= maxSide && info.image_height <= maxSide
           && std::uint64_t(info.image_width) * info.image_height <= maxPixels;
}

// Grayscale stays grayscale; the library makes RGB from YCbCr and RGB, and refuses CMYK and YCCK when
// decoding starts.
void chooseOutputColour(jpeg_decompress_struct& info) {
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
}

// Call after jpeg_create_compress, under the caller's jump point.
// The colour space is that of the rows handed in; the file holds grayscale for one component, YCbCr for three.
void startEncoder(jpeg_compress_struct& info, std::FILE* file, int width, int height, int components, int quality,
                  const QByteArray& exifSegment, const QByteArray& icc, J_COLOR_SPACE rowSpace) {
#ifndef KV_HAVE_MOZJPEG
    // mozjpeg's trellis passes rewrite rows of coefficients again and again; the store is for the library's
    // write-once passes.
    keepCoefficientsCompact(info);
#endif
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.in_color_space = rowSpace;
    info.input_components = rowSpace == JCS_EXT_BGRX || rowSpace == JCS_EXT_RGBX ? 4 : components;
    jpeg_set_defaults(&info); // under mozjpeg: its maximum-compression profile, trellis quantisation included
    jpeg_set_quality(&info, std::clamp(quality, 0, 100), TRUE);
    info.optimize_coding = TRUE;
#ifndef KV_HAVE_MOZJPEG
    jpeg_simple_progression(&info);
#endif
    jpeg_start_compress(&info, TRUE);
    if (!exifSegment.isEmpty())
        jpeg_write_marker(&info, exifMarker, reinterpret_cast<const JOCTET*>(exifSegment.constData()),
                          unsigned(exifSegment.size()));
    if (!icc.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(icc.constData()), unsigned(icc.size()));
}

// The rest of a stream, nothing on a read error.
std::optional<QByteArray> readAll(std::FILE* file) {
    QByteArray bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, qsizetype(n));
    if (std::ferror(file))
        return std::nullopt;
    return bytes;
}

// Hands the stream to a decompressor, from its start; false when it cannot be read from there.
using AttachSource = std::function<bool(jpeg_decompress_struct&)>;

// The steps of a decode. The library's jumps land in the step that called it, which owns no C++ object: only C
// frames lie between.
enum class Step { Done, Turned, Refused, Damaged, WriteFailed };

Step failedRead(const images::JpegReadGuard& guard) {
    return guard.corrupt || guard.timedOut ? Step::Damaged : Step::Refused;
}

// Opens the stream and reads its header; Refused when it cannot be read from its start or is over the limits.
Step readHeaderOf(jpeg_decompress_struct& decoder, images::JpegReadGuard& guard, const AttachSource& attach) {
    if (setjmp(guard.jump) != 0)
        return failedRead(guard);
    jpeg_create_decompress(&decoder);
    images::attachJpegReadGuard(decoder, guard);
    if (!attach(decoder))
        return Step::Refused;
    jpeg_read_header(&decoder, TRUE);
    return withinLimits(decoder) ? Step::Done : Step::Refused;
}

Step startRows(jpeg_decompress_struct& decoder, images::JpegReadGuard& guard) {
    if (setjmp(guard.jump) != 0)
        return failedRead(guard);
    chooseOutputColour(decoder);
    jpeg_start_decompress(&decoder);
    return Step::Done;
}

// Every row into `samples`, `stride` bytes apart.
Step readAllRows(jpeg_decompress_struct& decoder, images::JpegReadGuard& guard, unsigned char* samples,
                 std::size_t stride) {
    if (setjmp(guard.jump) != 0)
        return failedRead(guard);
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW row = samples + std::size_t(decoder.output_scanline) * stride;
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    return Step::Done;
}

std::optional<Pixels> decodeWhole(const AttachSource& attach, Markers* markers, bool* damaged,
                                  std::chrono::milliseconds timeLimit) {
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    images::JpegReadGuard guard;
    // The EXIF block is always read: it holds the orientation the pixels are turned by.
    images::installJpegReadGuard(info, guard, true, markers != nullptr, timeLimit);
    Pixels stored;
    Step step = readHeaderOf(info, guard, attach);
    if (step == Step::Done)
        step = startRows(info, guard);
    if (step == Step::Done) {
        stored.width = int(info.output_width);
        stored.height = int(info.output_height);
        stored.components = info.output_components;
        try {
            stored.samples.resize(std::size_t(info.output_width) * std::size_t(info.output_components)
                                  * info.output_height);
        } catch (const std::bad_alloc&) {
            step = Step::Refused;
        }
    }
    if (step == Step::Done)
        step = readAllRows(info, guard, stored.samples.data(),
                           std::size_t(info.output_width) * std::size_t(info.output_components));
    jpeg_destroy_decompress(&info);
    if (step != Step::Done) {
        if (damaged)
            *damaged = step == Step::Damaged;
        return std::nullopt;
    }

    const QByteArray exif = guard.exif;
    if (markers) {
        markers->icc = images::jpegIccProfile(guard);
        markers->exif = exifWithUprightOrientation(exif);
    }
    const int orientation = exifOrientation(exif);
    if (orientation == 1)
        return stored;
    try {
        return orientUpright(stored, orientation);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// The first steps of a streamed transcode: Turned when the photo must be turned upright first.
Step startDecoding(jpeg_decompress_struct& decoder, images::JpegReadGuard& guard, const AttachSource& attach) {
    Step step = readHeaderOf(decoder, guard, attach);
    if (step == Step::Done && exifOrientation(guard.exif) != 1)
        step = Step::Turned;
    return step == Step::Done ? startRows(decoder, guard) : step;
}

Step startEncoding(jpeg_compress_struct& encoder, ErrorManager& errors, std::FILE* out,
                   const jpeg_decompress_struct& decoder, int quality, const QByteArray& icc) {
    if (setjmp(errors.jump) != 0)
        return Step::WriteFailed;
    jpeg_create_compress(&encoder);
    const int components = decoder.output_components;
    startEncoder(encoder, out, int(decoder.output_width), int(decoder.output_height), components, quality, {}, icc,
                 components == 1 ? JCS_GRAYSCALE : JCS_RGB);
    return Step::Done;
}

// On the decoding thread: every row into the pipe, a band at a time.
Step decodeRows(jpeg_decompress_struct& decoder, images::JpegReadGuard& guard, RowPipe& pipe) {
    if (setjmp(guard.jump) != 0)
        return failedRead(guard);
    while (decoder.output_scanline < decoder.output_height) {
        unsigned char* band = pipe.emptyBand();
        if (!band)
            return Step::WriteFailed; // the encoder gave up
        int rows = 0;
        while (rows < pipe.bandRows() && decoder.output_scanline < decoder.output_height) {
            JSAMPROW row = band + std::size_t(rows) * pipe.rowBytes();
            rows += int(jpeg_read_scanlines(&decoder, &row, 1));
        }
        pipe.filled(rows);
    }
    jpeg_finish_decompress(&decoder);
    return Step::Done;
}

// On the calling thread: every row from the pipe into the encoder. Done once all rows are written and the file
// flushed; Damaged when the decoder stopped short.
Step encodeRows(jpeg_compress_struct& encoder, ErrorManager& errors, RowPipe& pipe) {
    if (setjmp(errors.jump) != 0)
        return Step::WriteFailed;
    int rows = 0;
    while (const unsigned char* band = pipe.nextBand(rows)) {
        for (int r = 0; r < rows; ++r) {
            JSAMPROW row = const_cast<JSAMPROW>(band + std::size_t(r) * pipe.rowBytes());
            jpeg_write_scanlines(&encoder, &row, 1);
        }
        pipe.consumed();
    }
    if (!pipe.complete())
        return Step::Damaged;
    jpeg_finish_compress(&encoder); // flushes the file; a failed write is an error here
    return Step::Done;
}

// Decodes on a thread of its own while this one encodes, as a pipe between two programs would.
Step pumpRows(jpeg_decompress_struct& decoder, images::JpegReadGuard& guard, jpeg_compress_struct& encoder,
              ErrorManager& errors) {
    RowPipe pipe(std::size_t(decoder.output_width) * std::size_t(decoder.output_components), 16, 2);
    Step decoded = Step::Done;
    std::thread decoding(crashes::covered([&] {
        decoded = decodeRows(decoder, guard, pipe);
        pipe.close(decoded == Step::Done);
    }));
    const Step encoded = encodeRows(encoder, errors, pipe);
    if (encoded != Step::Done)
        pipe.stop();
    decoding.join();
    if (decoded != Step::Done && decoded != Step::WriteFailed)
        return decoded; // the source's own failure explains a short output
    return encoded;
}

// Decodes and encodes side by side, a few rows at a time, so that no whole image is ever held: the encoder's
// own coefficient buffer is the only image-sized memory. Nothing when the source must be turned upright first,
// which needs all of its rows.
std::optional<Transcoded> streamTranscode(const AttachSource& attach, std::FILE* out, int quality, bool keepIcc,
                                          std::chrono::milliseconds timeLimit) {
    images::JpegReadGuard guard;
    ErrorManager errors;
    // Both start zeroed, so that destroying one never set up is harmless.
    jpeg_decompress_struct decoder;
    jpeg_compress_struct encoder;
    std::memset(&decoder, 0, sizeof decoder);
    std::memset(&encoder, 0, sizeof encoder);
    images::installJpegReadGuard(decoder, guard, true, keepIcc, timeLimit);
    encoder.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = exitWithError;

    Step step = startDecoding(decoder, guard, attach);
    if (step == Step::Done) {
        const QByteArray icc =
            keepIcc ? profileFitting(images::jpegIccProfile(guard), decoder.output_components) : QByteArray();
        step = startEncoding(encoder, errors, out, decoder, quality, icc);
    }
    if (step == Step::Done)
        step = pumpRows(decoder, guard, encoder, errors);
    jpeg_destroy_compress(&encoder);
    jpeg_destroy_decompress(&decoder);
    switch (step) {
    case Step::Done: return Transcoded::Written;
    case Step::Turned: return std::nullopt;
    case Step::Refused: return Transcoded::NotTaken;
    case Step::Damaged: return Transcoded::Unreadable;
    case Step::WriteFailed: return Transcoded::WriteFailed;
    }
    return Transcoded::WriteFailed;
}

} // namespace

QByteArray profileFitting(const QByteArray& icc, int components) {
    if (icc.size() < 20)
        return {};
    const QByteArray space = icc.mid(16, 4);
    return space == (components == 1 ? QByteArray("GRAY") : QByteArray("RGB ")) ? icc : QByteArray();
}

int exifOrientation(const QByteArray& exif) {
    const auto at = orientationValueOffset(exif);
    if (!at)
        return 1;
    const auto value = TiffReader(exif).u16(*at);
    return value && *value >= 1 && *value <= 8 ? int(*value) : 1;
}

QByteArray exifWithUprightOrientation(QByteArray exif) {
    if (const auto at = orientationValueOffset(exif)) {
        const bool little = exif.startsWith("II");
        exif[*at] = little ? 1 : 0;
        exif[*at + 1] = little ? 0 : 1;
    }
    return exif;
}

Pixels orientUpright(const Pixels& stored, int orientation) {
    if (orientation < 2 || orientation > 8)
        return stored;
    const std::ptrdiff_t w = stored.width, h = stored.height, c = stored.components;
    Pixels out;
    const bool swapsSides = orientation >= 5;
    out.width = swapsSides ? stored.height : stored.width;
    out.height = swapsSides ? stored.width : stored.height;
    out.components = stored.components;
    out.samples.resize(stored.samples.size());
    // Target column and row as affine functions of the source (x, y): {constant, per x, per y}.
    struct Affine {
        std::ptrdiff_t base, perX, perY;
    };
    Affine column{}, row{};
    switch (orientation) {
    case 2: column = {w - 1, -1, 0}; row = {0, 0, 1}; break;
    case 3: column = {w - 1, -1, 0}; row = {h - 1, 0, -1}; break;
    case 4: column = {0, 1, 0}; row = {h - 1, 0, -1}; break;
    case 5: column = {0, 0, 1}; row = {0, 1, 0}; break;
    case 6: column = {h - 1, 0, -1}; row = {0, 1, 0}; break;
    case 7: column = {h - 1, 0, -1}; row = {w - 1, -1, 0}; break;
    case 8: column = {0, 0, 1}; row = {w - 1, -1, 0}; break;
    }
    const std::ptrdiff_t outWidth = out.width;
    const std::ptrdiff_t origin = row.base * outWidth + column.base;
    const std::ptrdiff_t stepX = row.perX * outWidth + column.perX;
    const std::ptrdiff_t stepY = row.perY * outWidth + column.perY;
    const unsigned char* source = stored.samples.data();
    unsigned char* target = out.samples.data();
    for (std::ptrdiff_t y = 0; y < h; ++y) {
        std::ptrdiff_t index = origin + y * stepY;
        for (std::ptrdiff_t x = 0; x < w; ++x, index += stepX, source += c)
            std::memcpy(target + index * c, source, size_t(c));
    }
    return out;
}

std::optional<Pixels> decode(std::FILE* file, Markers* markers, bool* damaged, std::chrono::milliseconds timeLimit) {
    const auto bytes = readAll(file);
    if (!bytes)
        return std::nullopt;
    images::JpegChunkedSource source{};
    return decodeWhole([&](jpeg_decompress_struct& info) { return source.attach(info, *bytes), true; }, markers,
                       damaged, timeLimit);
}

bool encode(std::FILE* file, const Pixels& pixels, int quality, const Markers& markers) {
    if ((pixels.components != 1 && pixels.components != 3)
        || pixels.samples.size() != size_t(pixels.width) * size_t(pixels.height) * size_t(pixels.components))
        return false;
    const size_t stride = size_t(pixels.width) * size_t(pixels.components);
    RowSource rows;
    rows.width = pixels.width;
    rows.height = pixels.height;
    rows.layout = pixels.components == 1 ? RowSource::Layout::Gray : RowSource::Layout::Rgb;
    rows.row = [&](int y) { return pixels.samples.data() + size_t(y) * stride; };
    return encode(file, rows, quality, markers);
}

namespace {

// The whole encode of `rows`; the library's jumps land here.
Step writeAllRows(jpeg_compress_struct& info, ErrorManager& errors, std::FILE* file, const RowSource& rows,
                  J_COLOR_SPACE space, int quality, const QByteArray& exifSegment, const QByteArray& icc) {
    if (setjmp(errors.jump) != 0)
        return Step::WriteFailed;
    jpeg_create_compress(&info);
    startEncoder(info, file, rows.width, rows.height, space == JCS_GRAYSCALE ? 1 : 3, quality, exifSegment, icc,
                 space);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(rows.row(int(info.next_scanline)));
        if (!row)
            return Step::Damaged;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info); // flushes the file; a failed write is an error here
    return Step::Done;
}

J_COLOR_SPACE spaceOf(RowSource::Layout layout) {
    switch (layout) {
    case RowSource::Layout::Gray: return JCS_GRAYSCALE;
    case RowSource::Layout::Rgb: return JCS_RGB;
    case RowSource::Layout::Bgrx: return JCS_EXT_BGRX;
    case RowSource::Layout::Rgbx: return JCS_EXT_RGBX;
    }
    return JCS_RGB;
}

} // namespace

bool encode(std::FILE* file, const RowSource& rows, int quality, const Markers& markers) {
    if (rows.width <= 0 || rows.height <= 0 || !rows.row)
        return false;
    QByteArray exifSegment;
    if (!markers.exif.isEmpty() && markers.exif.size() + qsizetype(sizeof exifHeader) <= 65533)
        exifSegment = QByteArray(exifHeader, sizeof exifHeader) + markers.exif;

    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof info);
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = exitWithError;
    const Step step = writeAllRows(info, errors, file, rows, spaceOf(rows.layout), quality, exifSegment, markers.icc);
    jpeg_destroy_compress(&info);
    return step == Step::Done;
}

namespace {

Transcoded transcodeFrom(const AttachSource& attach, std::FILE* out, int quality, bool keepIcc,
                         std::chrono::milliseconds timeLimit) {
    if (const auto streamed = streamTranscode(attach, out, quality, keepIcc, timeLimit))
        return *streamed;
    // A turned photo: its rows arrive in the wrong order for the encoder, so the whole image is decoded first.
    Markers markers;
    bool damaged = false;
    const auto pixels = decodeWhole(attach, keepIcc ? &markers : nullptr, &damaged, timeLimit);
    if (!pixels)
        return damaged ? Transcoded::Unreadable : Transcoded::NotTaken;
    Markers kept;
    kept.icc = profileFitting(markers.icc, pixels->components);
    return encode(out, *pixels, quality, kept) ? Transcoded::Written : Transcoded::WriteFailed;
}

} // namespace

Transcoded transcode(const QByteArray& jpeg, std::FILE* out, int quality, bool keepIcc,
                     std::chrono::milliseconds timeLimit) {
    images::JpegChunkedSource source{};
    return transcodeFrom([&](jpeg_decompress_struct& info) { return source.attach(info, jpeg), true; }, out, quality,
                         keepIcc, timeLimit);
}

Transcoded transcodeFile(int fd, std::FILE* out, int quality, bool keepIcc, int* readError,
                         std::chrono::milliseconds timeLimit) {
    images::JpegFileSource source;
    const Transcoded result = transcodeFrom(
        [&](jpeg_decompress_struct& info) { return source.attach(info, fd); }, out, quality, keepIcc, timeLimit);
    if (readError)
        *readError = source.readError;
    return result;
}

} // namespace kv::jpeg
