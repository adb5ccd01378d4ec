// SPDX-License-Identifier: MIT
#pragma once

// The guard every in-process JPEG decode runs under. Header only, with internal linkage: the engine may link
// another libjpeg build (mozjpeg) than the image readers, so each library compiles it against its own
// jpeglib.h. Include jpeglib.h before this header.

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

#include <unistd.h>

#include <jerror.h>

namespace kv::images {
namespace {

// Decoding gives up after this long, as the child programs do: a crafted file must not hold a job for ever.
constexpr std::chrono::minutes jpegDecodeTimeLimit{5};
// ICC chunks carry a one-byte sequence number, so a profile has at most 255 of them; the bytes are bounded too.
constexpr int jpegMaxIccChunks = 255;
constexpr qsizetype jpegMaxIccBytes = qsizetype(16) << 20;

// What the decoder keeps of one file besides its pixels, and how the read went. `errors` stays the first
// member: libjpeg hands callbacks only its address.
struct JpegReadGuard {
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    std::chrono::steady_clock::time_point deadline;
    bool keepExif = false;
    bool keepIcc = false;
    bool corrupt = false;  // a warning about damaged data: the pixels cannot be trusted
    bool timedOut = false;
    QByteArray exif; // TIFF structure, without the "Exif\0\0" header
    // The segment being read. Kept here, not on the marker reader's stack: a damaged file can make the library
    // jump out of that reader, which must then own nothing that needs destroying.
    QByteArray segment;
    std::array<QByteArray, jpegMaxIccChunks + 1> iccChunks;
    int iccCount = 0;
    qsizetype iccBytes = 0;
};

JpegReadGuard& guardOf(j_common_ptr info) {
    return *reinterpret_cast<JpegReadGuard*>(info->err);
}

[[noreturn]] void jpegGuardExit(j_common_ptr info) {
    std::longjmp(guardOf(info).jump, 1);
}

// Warnings that mean the entropy-coded data is damaged or missing: libjpeg fills the gap with grey and goes
// on, which would pass a broken picture off as the photo.
bool isCorruptDataWarning(int code) {
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
#ifdef JWRN_ARITH_BAD_CODE
    case JWRN_ARITH_BAD_CODE:
#endif
        return true;
    default:
        return false;
    }
}

void jpegGuardMessage(j_common_ptr info, int level) {
    if (level < 0 && isCorruptDataWarning(info->err->msg_code)) {
        guardOf(info).corrupt = true;
        jpegGuardExit(info);
    }
}

void jpegGuardSilent(j_common_ptr) {}

void jpegGuardCheckTime(j_common_ptr info) {
    JpegReadGuard& guard = guardOf(info);
    if (std::chrono::steady_clock::now() > guard.deadline) {
        guard.timedOut = true;
        jpegGuardExit(info);
    }
}

bool jpegNextByte(j_decompress_ptr info, int& byte) {
    jpeg_source_mgr* source = info->src;
    if (source->bytes_in_buffer == 0 && !source->fill_input_buffer(info))
        return false;
    byte = *source->next_input_byte++;
    --source->bytes_in_buffer;
    return true;
}

bool jpegReadBytes(j_decompress_ptr info, char* into, long count) {
    for (long i = 0; i < count; ++i) {
        int byte = 0;
        if (!jpegNextByte(info, byte))
            return false;
        into[i] = char(byte);
    }
    return true;
}

// Keeps the segment just read where it belongs: the EXIF block, or one ICC chunk. False when memory ran out;
// no exception leaves it, as libjpeg (C) called the reader.
bool jpegKeepSegment(JpegReadGuard& guard, bool exifSegment, bool iccSegment, long length) {
    static constexpr char exifHeader[] = {'E', 'x', 'i', 'f', '\0', '\0'};
    static constexpr char iccHeader[] = "ICC_PROFILE"; // with its NUL: 12 bytes
    const QByteArray& data = guard.segment;
    try {
        if (exifSegment && data.size() > qsizetype(sizeof exifHeader)
            && std::memcmp(data.constData(), exifHeader, sizeof exifHeader) == 0) {
            guard.exif = data.mid(sizeof exifHeader);
        } else if (iccSegment && data.size() > 14 && std::memcmp(data.constData(), iccHeader, sizeof iccHeader) == 0) {
            const int sequence = static_cast<unsigned char>(data[12]);
            if (sequence >= 1 && guard.iccChunks[size_t(sequence)].isEmpty()) {
                guard.iccChunks[size_t(sequence)] = data.mid(14);
                guard.iccChunks[0].append(data[13]); // the declared chunk counts, checked when assembling
                ++guard.iccCount;
                guard.iccBytes += length;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool jpegMakeRoom(QByteArray& segment, long length) {
    try {
        segment.resize(length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// APP1 and APP2 segments: only the first EXIF block and the ICC chunks are read, within the bounds; every
// other segment is skipped without being stored, so a file of countless markers costs time in proportion.
// libjpeg may jump out of this reader (damaged data, the clock), so its frame owns nothing that needs
// destroying: the segment is kept in the guard.
boolean jpegGuardSegment(j_decompress_ptr info) {
    auto* common = reinterpret_cast<j_common_ptr>(info);
    jpegGuardCheckTime(common);
    JpegReadGuard& guard = guardOf(common);
    int high = 0;
    int low = 0;
    if (!jpegNextByte(info, high) || !jpegNextByte(info, low))
        return FALSE;
    const long length = long(high << 8 | low) - 2;
    if (length <= 0)
        return TRUE;
    const bool exifSegment = info->unread_marker == JPEG_APP0 + 1 && guard.keepExif && guard.exif.isEmpty();
    const bool iccSegment = info->unread_marker == JPEG_APP0 + 2 && guard.keepIcc && guard.iccCount < jpegMaxIccChunks
                            && guard.iccBytes + length <= jpegMaxIccBytes;
    if (!exifSegment && !iccSegment) {
        info->src->skip_input_data(info, length);
        return TRUE;
    }
    if (!jpegMakeRoom(guard.segment, length))
        jpegGuardExit(common);
    if (!jpegReadBytes(info, guard.segment.data(), length))
        return FALSE;
    if (!jpegKeepSegment(guard, exifSegment, iccSegment, length))
        jpegGuardExit(common);
    return TRUE;
}

// The file's bytes handed to libjpeg a little at a time. With the whole file in its buffer libjpeg decodes
// the entropy data on a fast path that turns a bad Huffman code into silence instead of a warning; short
// deliveries keep it on the path that reports damage.
struct JpegChunkedSource {
    static constexpr size_t chunk = 256;
    jpeg_source_mgr base{};
    const JOCTET* data = nullptr;
    size_t size = 0;
    size_t offset = 0;

    static JpegChunkedSource& of(j_decompress_ptr info) { return *reinterpret_cast<JpegChunkedSource*>(info->src); }
    static void init(j_decompress_ptr) {}
    static boolean fill(j_decompress_ptr info) {
        static const JOCTET end[] = {0xFF, JPEG_EOI};
        JpegChunkedSource& source = of(info);
        if (source.offset >= source.size) {
            WARNMS(info, JWRN_JPEG_EOF); // the guard turns this into a failure
            source.base.next_input_byte = end;
            source.base.bytes_in_buffer = 2;
            return TRUE;
        }
        const size_t count = std::min(chunk, source.size - source.offset);
        source.base.next_input_byte = source.data + source.offset;
        source.base.bytes_in_buffer = count;
        source.offset += count;
        return TRUE;
    }
    static void skip(j_decompress_ptr info, long count) {
        JpegChunkedSource& source = of(info);
        while (count > long(source.base.bytes_in_buffer)) {
            count -= long(source.base.bytes_in_buffer);
            source.base.bytes_in_buffer = 0;
            fill(info);
        }
        source.base.next_input_byte += count;
        source.base.bytes_in_buffer -= size_t(count);
    }
    static void term(j_decompress_ptr) {}

    void attach(jpeg_decompress_struct& info, const QByteArray& bytes) {
        data = reinterpret_cast<const JOCTET*>(bytes.constData());
        size = size_t(bytes.size());
        offset = 0;
        base.bytes_in_buffer = 0;
        base.init_source = init;
        base.fill_input_buffer = fill;
        base.skip_input_data = skip;
        base.resync_to_restart = jpeg_resync_to_restart;
        base.term_source = term;
        info.src = &base;
    }
};

// An open file read as it is decoded, into a small buffer, and handed to libjpeg in the same short deliveries
// (see JpegChunkedSource). Attaching starts from the file's beginning, so that one file can be decoded twice.
// A read error ends the data as the end of the file does, and is noted in `readError` (errno).
struct JpegFileSource {
    static constexpr size_t bufferBytes = 65536;
    JpegChunkedSource pieces;
    std::unique_ptr<JOCTET[]> buffer{new JOCTET[bufferBytes]};
    int fd = -1;
    size_t buffered = 0;  // bytes in the buffer
    size_t delivered = 0; // of which handed to libjpeg
    int readError = 0;

    static JpegFileSource& of(j_decompress_ptr info) { return *reinterpret_cast<JpegFileSource*>(info->src); }
    // Refills the buffer when it is used up; false at the end of the file or on a read error.
    bool refill() {
        if (delivered < buffered)
            return true;
        ssize_t n = 0;
        do {
            n = ::read(fd, buffer.get(), bufferBytes);
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            readError = errno;
        buffered = n > 0 ? size_t(n) : 0;
        delivered = 0;
        return n > 0;
    }
    static boolean fill(j_decompress_ptr info) {
        static const JOCTET end[] = {0xFF, JPEG_EOI};
        JpegFileSource& source = of(info);
        if (!source.refill()) {
            WARNMS(info, JWRN_JPEG_EOF); // the guard turns this into a failure
            source.pieces.base.next_input_byte = end;
            source.pieces.base.bytes_in_buffer = 2;
            return TRUE;
        }
        const size_t count = std::min(JpegChunkedSource::chunk, source.buffered - source.delivered);
        source.pieces.base.next_input_byte = source.buffer.get() + source.delivered;
        source.pieces.base.bytes_in_buffer = count;
        source.delivered += count;
        return TRUE;
    }
    static void skip(j_decompress_ptr info, long count) {
        JpegFileSource& source = of(info);
        jpeg_source_mgr& base = source.pieces.base;
        while (count > long(base.bytes_in_buffer)) {
            count -= long(base.bytes_in_buffer);
            base.bytes_in_buffer = 0;
            fill(info);
        }
        base.next_input_byte += count;
        base.bytes_in_buffer -= size_t(count);
    }

    // False when the file cannot be read from its start.
    bool attach(jpeg_decompress_struct& info, int file) {
        fd = file;
        buffered = delivered = 0;
        readError = 0;
        if (::lseek(fd, 0, SEEK_SET) != 0) {
            readError = errno;
            return false;
        }
        jpeg_source_mgr& base = pieces.base;
        base = jpeg_source_mgr{};
        base.init_source = JpegChunkedSource::init;
        base.fill_input_buffer = fill;
        base.skip_input_data = skip;
        base.resync_to_restart = jpeg_resync_to_restart;
        base.term_source = JpegChunkedSource::term;
        info.src = &base; // the first member: `of` finds this source from it
        return true;
    }
};

// Sets up `info` to decode under `guard`; call before createGuardedDecompress. Every later libjpeg call is made
// from a function that calls setjmp(guard.jump) first and owns no C++ object.
void installJpegReadGuard(jpeg_decompress_struct& info, JpegReadGuard& guard, bool keepExif, bool keepIcc,
                          std::chrono::milliseconds timeLimit = jpegDecodeTimeLimit) {
    info.err = jpeg_std_error(&guard.errors);
    guard.errors.error_exit = jpegGuardExit;
    guard.errors.emit_message = jpegGuardMessage;
    guard.errors.output_message = jpegGuardSilent;
    guard.keepExif = keepExif;
    guard.keepIcc = keepIcc;
    guard.deadline = std::chrono::steady_clock::now() + timeLimit;
    guard.progress.progress_monitor = jpegGuardCheckTime;
}

// After jpeg_create_decompress: the marker readers and the clock.
void attachJpegReadGuard(jpeg_decompress_struct& info, JpegReadGuard& guard) {
    jpeg_set_marker_processor(&info, JPEG_APP0 + 1, jpegGuardSegment);
    jpeg_set_marker_processor(&info, JPEG_APP0 + 2, jpegGuardSegment);
    info.progress = &guard.progress;
}

// jpeg_create_decompress and the guard's readers, after installJpegReadGuard. False when libjpeg cannot set
// itself up (memory); `info` may be destroyed either way. libjpeg's jump lands here, in a frame that owns
// nothing.
[[maybe_unused]] bool createGuardedDecompress(jpeg_decompress_struct& info, JpegReadGuard& guard) {
    if (setjmp(guard.jump))
        return false;
    jpeg_create_decompress(&info);
    attachJpegReadGuard(info, guard);
    return true;
}

// The ICC profile from its chunks: all of 1..n present, each declaring n; empty otherwise.
[[maybe_unused]] QByteArray jpegIccProfile(const JpegReadGuard& guard) {
    const int count = guard.iccCount;
    if (count == 0)
        return {};
    for (const char declared : guard.iccChunks[0]) {
        if (static_cast<unsigned char>(declared) != count)
            return {};
    }
    QByteArray profile;
    for (int i = 1; i <= count; ++i) {
        if (guard.iccChunks[size_t(i)].isEmpty())
            return {};
        profile += guard.iccChunks[size_t(i)];
    }
    return profile;
}

} // namespace
} // namespace kv::images
