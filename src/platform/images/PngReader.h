// SPDX-License-Identifier: MIT
#pragma once

#include "platform/images/NarrowRange.h"

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kv::images {

// What a PNG file says about itself outside its image data, read from its chunks alone.
struct PngFacts {
    QSize size;
    int bitDepth = 0;
    int colourType = 0;     // as stored: 0 gray, 2 RGB, 3 palette, 4 gray and alpha, 6 RGBA
    bool interlaced = false;
    bool hasAlpha = false;  // an alpha channel, or a transparency chunk
    // The pictures the file holds: 1 for a still; for an animation the frames its acTL chunk counts, and the
    // default image besides when that is not one of them. The image data decoded is the default image.
    int frameCount = 1;
    // The file with its image data left out: every other chunk, for the metadata reader.
    QByteArray withoutPixels;
    // The first eXIf chunk's contents and the first iCCP chunk's profile, inflated, found whatever comes before
    // them (chunks past the first thousand, ones the metadata library stops at); empty without them.
    QByteArray exifChunk;
    QByteArray iccProfile;
    // The EXIF of the first text chunk that holds it as hex ("Raw profile type exif" or "APP1", plain or
    // compressed), decoded, found likewise; empty without one or when it does not decode.
    QByteArray textExif;
    // The first cICP chunk's four bytes before the image data (primaries, transfer, matrix, full range, coded as
    // video formats code them): what the stored values mean, over what the other colour chunks say. Empty
    // without one.
    QByteArray cicp;
    // The profile made from that chunk where one states its colours (CicpColours.h: the standard-range ones);
    // empty otherwise (high dynamic range, codes unknown here, a malformed chunk).
    QByteArray cicpProfile;
    // Whether that chunk decides the colours over every other colour chunk: it states them by cicpProfile, or
    // it states a high dynamic range no profile states, and then nothing here states them (an iCCP beside it
    // says something else). Otherwise the other chunks decide.
    bool cicpDecides = false;
    // Whether the values use the narrow range, as that deciding chunk says: decodePng and PngRowReader widen
    // them to the full range unless asked for them as stored (NarrowRange.h).
    bool narrowRange = false;
    // What the colour chunks declare: cicpProfile's colours when there is one, nothing when the chunk decides
    // without one, else the iCCP, sRGB, gAMA and cHRM chunks'; invalid when they declare nothing. A gamma of 1/2.2 over sRGB primaries (or none) is how many
    // programs write "sRGB", and reads as sRGB.
    QColorSpace colourSpace;
    // The gAMA chunk and any cHRM chunk, whole, when they alone state the colours (no sRGB or iCCP): the
    // statement a PNG made from this one repeats to look the same. Empty otherwise.
    QByteArray colourChunks;
    QSize dotsPerMeter; // from a pHYs chunk in metres; empty without one
    // The ancillary chunks left unread, as other readers of the format leave them (one longer than any real
    // chunk, those past the first thousand), in a few words for the log; empty when every chunk was read.
    QString passedOver;
    // The byte ranges (offset, length) the pixel decoder reads: the signature, the critical chunks and the
    // transparency, in file order.
    std::vector<std::pair<qint64, qint64>> decoderRanges;
    // The byte ranges of the chunks passed over, in file order.
    std::vector<std::pair<qint64, qint64>> passedOverRanges;
};

// The facts of a whole PNG file's bytes; nothing when it is no PNG or its header is unreadable.
std::optional<PngFacts> pngFacts(const QByteArray& fileBytes);

// Chunks other than the image data longer than this are passed over: no real one comes near it.
inline constexpr qint64 largestPngChunk = qint64(32) << 20;

// A PNG file read without the chunks passed over: the same picture and every kept chunk, in order, in fewer
// bytes (a file with a colour profile of hundreds of megabytes is read in kilobytes), and what was passed over
// (PngFacts::passedOver). `readAt` gives up to `length` bytes from `offset`, fewer at the end of the file.
// Nothing when the file is no PNG or nothing in it is passed over: then it is read whole.
struct KeptPng {
    QByteArray bytes;
    QString passedOver;
};
std::optional<KeptPng> pngWithoutPassedOver(const std::function<QByteArray(qint64 offset, qint64 length)>& readAt);

// The first image of a whole PNG file, in a layout that keeps its precision and alpha: Grayscale8 or 16,
// RGB888, RGBA8888 (straight alpha), RGBX64 or RGBA64; its colour space set as the file declares it. Values in
// the narrow range (PngFacts::narrowRange) come widened, or as stored and with no colour space. Nothing for a
// file over the decode limits, damaged (checksums, truncated or corrupt data) or no PNG.
std::optional<QImage> decodePng(const QByteArray& fileBytes, NarrowRange narrow = NarrowRange::Widened);

// A PNG file read a row at a time, top to bottom, straight from the file, for pictures too large to hold
// decoded: neither the file nor the picture is ever in memory whole.
class PngRowReader {
public:
    // Samples are 8 bits (16-bit ones cut to 8), alpha straight unless premultiplied; values in the narrow range
    // widened to the full range.
    enum class Rows {
        Rgba8,      // 4 bytes a pixel (alpha 255 where the file has none)
        PremultipliedRgba8, // as Rgba8, premultiplied as Qt premultiplies decodePng's picture (16-bit samples
                            // before they are cut to 8): the same pixels as the whole picture converted
        Fewest,     // as few as hold the file's pixels: 1 (gray), 3 (RGB) or 4 (RGBA) bytes a pixel
        FlatOnWhite // 1 (gray) or 3 (RGB) bytes a pixel, transparency shown over white as Qt draws it
    };
    // Nothing when the file cannot be opened, is no PNG, is over the decode limits, or is interlaced (its rows
    // arrive in passes).
    static std::unique_ptr<PngRowReader> open(const QString& path, Rows rows);
    ~PngRowReader();
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    const PngFacts& facts() const;
    QSize size() const { return facts().size; }
    int channels() const; // bytes a pixel of the rows handed out
    // The next row into `into` (size().width() times channels() bytes); false on damaged data and after the
    // last row.
    bool readRow(uchar* into);

private:
    PngRowReader();
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace kv::images
