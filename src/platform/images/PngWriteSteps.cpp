// SPDX-License-Identifier: MIT
#include "platform/images/PngWriteSteps.h"

#include <csetjmp>
#include <new>

namespace kv::images {
namespace {

// snprintf cuts the message to fit 159 bytes plus the terminator, and a null message becomes an
// empty string.
void copyMessage(char (&into)[160], png_const_charp message) {
    std::snprintf(into, sizeof into, "%s", message ? message : "");
}

// libpng's error handler records the error in the PngWriteFailure given to createPngWriter, then
// jumps back to the setjmp of whichever step is running; it must never return to libpng.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
    if (auto* failure = static_cast<PngWriteFailure*>(png_get_error_ptr(png)))
        copyMessage(failure->error, message);
    png_longjmp(png, 1);
}

// Each warning overwrites the one before, so only the last warning before the error is kept for
// reason().
void onWarning(png_structp png, png_const_charp message) {
    if (auto* failure = static_cast<PngWriteFailure*>(png_get_error_ptr(png)))
        copyMessage(failure->warning, message);
}

// The bad_alloc is caught and the flag checked only after the try block ends, so png_error's
// longjmp starts from outside any C++ handler and no exception travels through libpng.
void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    bool grown = true;
    try {
        static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(size));
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown)
        png_error(png, "Out of memory for the coded file");
}

// Bytes append straight into the QByteArray, so there is nothing to flush.
void flushNothing(png_structp) {}

// Each chunk is set only when filled in: a null profile, a zero gamma, either zero density or no
// texts leaves that chunk out.
void setChunks(png_structp png, png_infop info, const PngChunkSet& chunks) {
    if (chunks.icc)
        png_set_iCCP(png, info, chunks.iccName, PNG_COMPRESSION_TYPE_BASE, chunks.icc, chunks.iccLength);
    if (chunks.gamma > 0)
        png_set_gAMA_fixed(png, info, chunks.gamma);
    if (chunks.srgb)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (chunks.dotsPerMeterX > 0 && chunks.dotsPerMeterY > 0)
        png_set_pHYs(png, info, chunks.dotsPerMeterX, chunks.dotsPerMeterY, PNG_RESOLUTION_METER);
    if (chunks.textCount > 0)
        png_set_text(png, info, chunks.texts, chunks.textCount);
}

void setCoding(png_structp png, PngCoding coding) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, coding.filters);
    png_set_compression_strategy(png, coding.strategy);
    png_set_compression_level(png, coding.level);
    // Level 9 gets zlib's largest memory level, 9; every lower level gets 8.
    png_set_compression_mem_level(png, coding.level >= 9 ? 9 : 8);
    png_set_compression_buffer_size(png, 1 << 17);
}

} // namespace

QString PngWriteFailure::reason() const {
    const QString text = QString::fromUtf8(error);
    // With no warning the error stands alone; otherwise the warning follows in parentheses.
    if (warning[0] == '\0')
        return text;
    return QStringLiteral("%1 (%2)").arg(text, QString::fromUtf8(warning));
}

PngWriteStructs createPngWriter(PngWriteFailure& failure) {
    PngWriteStructs structs;
    // `failure` becomes libpng's error pointer, so it must outlive the structs.
    structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
    structs.info = structs.png ? png_create_info_struct(structs.png) : nullptr;
    // A missing info struct destroys the write struct too, so the caller gets both null or both
    // set.
    if (!structs.info)
        destroyPngWriter(structs);
    return structs;
}

void destroyPngWriter(PngWriteStructs& structs) {
    if (structs.png)
        png_destroy_write_struct(&structs.png, structs.info ? &structs.info : nullptr);
    // Resetting to null makes a second call do nothing.
    structs = {};
}

bool pngTakesProfile(PngWriteStructs writer, int colourType, const PngChunkSet& chunks) {
    // Each step sets its own jump point, because one set in a frame that has returned cannot be
    // jumped to.
    if (setjmp(png_jmpbuf(writer.png)))
        return false;
    // A 1 x 1 header is set only so libpng can check the profile against the colour type; a
    // profile it refuses either leaves the iCCP flag unset or raises an error, and both give
    // false.
    png_set_IHDR(writer.png, writer.info, 1, 1, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_set_iCCP(writer.png, writer.info, chunks.iccName, PNG_COMPRESSION_TYPE_BASE, chunks.icc, chunks.iccLength);
    return (png_get_valid(writer.png, writer.info, PNG_INFO_iCCP) & PNG_INFO_iCCP) != 0;
}

bool codePngFile(PngWriteStructs writer, QByteArray* out, const PngRowSpan& rows, PngCoding coding,
                 const PngChunkSet* chunks, const char* fault) {
    png_structp png = writer.png;
    // After a failure, `out` may already hold the bytes written before it.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_IHDR(png, writer.info, rows.width, rows.count, 8, rows.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    setCoding(png, coding);
    if (chunks)
        setChunks(png, writer.info, *chunks);
    // Raised before png_write_info, so this call appends nothing to `out`.
    if (fault)
        png_error(png, fault);
    png_write_info(png, writer.info);
    // These transforms act on the rows, so they follow the header.
    if (rows.bgr)
        png_set_bgr(png);
    if (rows.filler)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (png_uint_32 y = 0; y < rows.count; ++y)
        png_write_row(png, rows.first + qsizetype(y) * rows.stride);
    png_write_end(png, writer.info);
    return true;
}

bool beginPngRows(PngWriteStructs writer, std::FILE* file, int width, int height, PngCoding coding,
                  const char* fault) {
    png_structp png = writer.png;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, writer.info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    setCoding(png, coding);
    if (fault)
        png_error(png, fault);
    png_write_info(png, writer.info);
    // 0xffRRGGBB words: blue first with the filler last on a little-endian machine, the filler first otherwise.
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        png_set_bgr(png);
    // The dropped filler turns each 4-byte word into 3 bytes of RGB.
    png_set_filler(png, 0, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    return true;
}

bool writePngRow(PngWriteStructs writer, const unsigned char* row) {
    if (setjmp(png_jmpbuf(writer.png)))
        return false;
    // Called once per row after a successful beginPngRows, height times in all, then endPngRows.
    png_write_row(writer.png, row);
    return true;
}

bool endPngRows(PngWriteStructs writer) {
    if (setjmp(png_jmpbuf(writer.png)))
        return false;
    png_write_end(writer.png, writer.info);
    return true;
}

} // namespace kv::images
