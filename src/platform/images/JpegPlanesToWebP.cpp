// SPDX-License-Identifier: MIT
#include "platform/images/JpegPlanesToWebP.h"

#include "platform/images/DecodeLimits.h"
#include "platform/images/WebPCoder.h"

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <webp/encode.h>

#include "platform/images/JpegReadGuard.h"

namespace kv::images {
namespace {

// Luma rows a call of the decoder hands out (one row of 16 x 16 blocks), and chroma rows with them.
constexpr int lumaRowsPerStep = 16;
constexpr int chromaRowsPerStep = 8;

// JPEG (JFIF) keeps luma and chroma over the full 0-255; WebP over the video ranges 16-235 and 16-240, as its
// own conversion from RGB makes them (BT.601). Rounded to the nearest value, halves away from the middle.
constexpr std::array<std::uint8_t, 256> rangeMap(int scale) {
    std::array<std::uint8_t, 256> map{};
    for (int value = 0; value < 256; ++value) {
        if (scale == 219) {
            map[size_t(value)] = std::uint8_t((16 * 255 + 219 * value + 127) / 255);
        } else {
            const int offset = value - 128;
            map[size_t(value)] = std::uint8_t(128 + (offset * scale + (offset < 0 ? -127 : 127)) / 255);
        }
    }
    return map;
}
constexpr std::array<std::uint8_t, 256> lumaRange = rangeMap(219);
constexpr std::array<std::uint8_t, 256> chromaRange = rangeMap(224);

void mapRow(std::uint8_t* row, int width, const std::array<std::uint8_t, 256>& map) {
    for (int x = 0; x < width; ++x)
        row[x] = map[row[x]];
}

// The picture's three planes, rows padded to whole blocks so that the decoder writes them in place.
struct Planes {
    std::unique_ptr<std::uint8_t[]> memory;
    int width = 0;
    int height = 0;
    int lumaStride = 0;
    int chromaStride = 0;
    int lumaRows = 0;
    int chromaRows = 0;

    bool allocate(int w, int h) {
        width = w;
        height = h;
        lumaStride = (w + 15) / 16 * 16;
        chromaStride = lumaStride / 2;
        lumaRows = (h + 15) / 16 * 16;
        chromaRows = lumaRows / 2;
        const size_t bytes = size_t(lumaStride) * size_t(lumaRows) + 2 * size_t(chromaStride) * size_t(chromaRows);
        memory.reset(new (std::nothrow) std::uint8_t[bytes]); // left unset: the decoder writes every sample
        return memory != nullptr;
    }
    std::uint8_t* luma(int row) const { return memory.get() + size_t(row) * size_t(lumaStride); }
    std::uint8_t* chroma(int plane, int row) const {
        return memory.get() + size_t(lumaStride) * size_t(lumaRows)
               + size_t(plane) * size_t(chromaStride) * size_t(chromaRows) + size_t(row) * size_t(chromaStride);
    }
};

// YCbCr with luma at twice the chroma's size both ways, as the WebP picture has it.
bool takesPlanes(const jpeg_decompress_struct& info) {
    if (info.jpeg_color_space != JCS_YCbCr || info.num_components != 3)
        return false;
    const jpeg_component_info* c = info.comp_info;
    return c[0].h_samp_factor == 2 && c[0].v_samp_factor == 2 && c[1].h_samp_factor == 1
           && c[1].v_samp_factor == 1 && c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1;
}

// The library's jumps land in these small functions, which own nothing that needs destroying.
bool readHeader(jpeg_decompress_struct& info, JpegReadGuard& guard) {
    if (setjmp(guard.jump))
        return false;
    return jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
}

bool readPlanes(jpeg_decompress_struct& info, JpegReadGuard& guard, const Planes& planes) {
    if (setjmp(guard.jump))
        return false;
    jpeg_start_decompress(&info);
    JSAMPROW lumaRows[lumaRowsPerStep];
    JSAMPROW blueRows[chromaRowsPerStep];
    JSAMPROW redRows[chromaRowsPerStep];
    JSAMPARRAY rows[3] = {lumaRows, blueRows, redRows};
    const int chromaWidth = (planes.width + 1) / 2;
    const int chromaHeight = (planes.height + 1) / 2;
    while (info.output_scanline < info.output_height) {
        const int top = int(info.output_scanline);
        for (int r = 0; r < lumaRowsPerStep; ++r)
            lumaRows[r] = planes.luma(top + r);
        for (int r = 0; r < chromaRowsPerStep; ++r) {
            blueRows[r] = planes.chroma(0, top / 2 + r);
            redRows[r] = planes.chroma(1, top / 2 + r);
        }
        if (jpeg_read_raw_data(&info, rows, lumaRowsPerStep) != JDIMENSION(lumaRowsPerStep))
            return false;
        for (int r = 0; r < lumaRowsPerStep && top + r < planes.height; ++r)
            mapRow(lumaRows[r], planes.width, lumaRange);
        for (int r = 0; r < chromaRowsPerStep && top / 2 + r < chromaHeight; ++r) {
            mapRow(blueRows[r], chromaWidth, chromaRange);
            mapRow(redRows[r], chromaWidth, chromaRange);
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

// Decodes the planes; NotTaken or Damaged when they cannot be had.
JpegPlanesOutcome decodePlanes(const QByteArray& jpeg, Planes& planes) {
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    JpegReadGuard guard;
    JpegChunkedSource source{};
    installJpegReadGuard(info, guard, false, false);
    JpegPlanesOutcome outcome = JpegPlanesOutcome::NotTaken;
    if (!createGuardedDecompress(info, guard)) {
        jpeg_destroy_decompress(&info);
        return outcome;
    }
    source.attach(info, jpeg);
    if (readHeader(info, guard) && takesPlanes(info)
        && withinDecodeLimits(info.image_width, info.image_height) && info.image_width <= WebPCoder::maxSide
        && info.image_height <= WebPCoder::maxSide && planes.allocate(int(info.image_width), int(info.image_height))) {
        info.raw_data_out = TRUE;
        info.out_color_space = JCS_YCbCr;
        outcome = readPlanes(info, guard, planes) ? JpegPlanesOutcome::Encoded : JpegPlanesOutcome::Damaged;
        // A failure that is no damage (memory, say) leaves the general way to say what it is.
        if (outcome == JpegPlanesOutcome::Damaged && !guard.corrupt && !guard.timedOut)
            outcome = JpegPlanesOutcome::NotTaken;
    }
    jpeg_destroy_decompress(&info);
    return outcome;
}

} // namespace

JpegPlanesWebP jpegPlanesToWebP(const QByteArray& jpeg, double quality, const QByteArray& iccProfile,
                                const QByteArray& exifBlock) {
    JpegPlanesWebP result;
    if (jpeg.isEmpty())
        return result;
    Planes planes;
    result.outcome = decodePlanes(jpeg, planes);
    if (result.outcome != JpegPlanesOutcome::Encoded)
        return result;
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) {
        result.outcome = JpegPlanesOutcome::EncodeFailed;
        return result;
    }
    picture.use_argb = 0;
    picture.colorspace = WEBP_YUV420;
    picture.width = planes.width;
    picture.height = planes.height;
    picture.y = planes.luma(0);
    picture.u = planes.chroma(0, 0);
    picture.v = planes.chroma(1, 0);
    picture.y_stride = planes.lumaStride;
    picture.uv_stride = planes.chromaStride;
    std::optional<QByteArray> file = WebPCoder::shared().encodePicture(picture, quality, iccProfile, exifBlock);
    WebPPictureFree(&picture); // the planes are ours; this frees only what the encoder may have added
    if (!file) {
        result.outcome = JpegPlanesOutcome::EncodeFailed;
        return result;
    }
    result.file = std::move(*file);
    return result;
}

} // namespace kv::images
