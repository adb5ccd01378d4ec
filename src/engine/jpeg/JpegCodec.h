// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <chrono>
#include <functional>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace kv::jpeg {

// Leaves new elements uninitialised: a decoder overwrites every sample, and zeroing tens of megabytes first
// costs as much as decoding them.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// A whole image in memory as 8-bit samples, rows top to bottom: 1 component (grayscale) or 3 (RGB).
struct Pixels {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<unsigned char, UninitialisedAllocator<unsigned char>> samples;
};

// Markers that can travel from a decoded file into an encoded one.
struct Markers {
    QByteArray exif; // TIFF structure without the "Exif\0\0" header
    QByteArray icc;
};

// Decodes a JPEG stream completely and turns it upright (its EXIF orientation applied). Grayscale stays
// grayscale; everything the library can turn into RGB comes out as RGB. Nothing when the stream is no JPEG,
// is damaged (truncated, bad entropy data), is too large, takes longer than `timeLimit`, or has a colour space
// the library cannot convert (CMYK, YCCK). With `markers`, the EXIF block (its orientation set to upright)
// and ICC profile are returned there. With `damaged`, whether a failure was damaged data or the time limit
// (rather than a colour space or size the codec does not take).
std::optional<Pixels> decode(std::FILE* file, Markers* markers = nullptr, bool* damaged = nullptr,
                             std::chrono::milliseconds timeLimit = std::chrono::minutes(5));

// An image handed to the encoder a row at a time, top to bottom, in one of the sample layouts the library
// reads directly; `row(y)` must stay valid until the next call.
struct RowSource {
    enum class Layout { Gray, Rgb, Bgrx, Rgbx };
    int width = 0;
    int height = 0;
    Layout layout = Layout::Rgb;
    // Row y, asked for top to bottom; nullptr when the source fails, which stops the encoding.
    std::function<const unsigned char*(int y)> row;
};

// Encodes with the library's maximum-compression profile: progressive scans and optimised Huffman tables
// (and trellis quantisation under mozjpeg), quantisation tables limited to baseline values. Quality is clamped
// to 0-100. False on any library or write error.
bool encode(std::FILE* file, const Pixels& pixels, int quality, const Markers& markers = {});
bool encode(std::FILE* file, const RowSource& rows, int quality, const Markers& markers = {});

enum class Transcoded {
    Written,
    Unreadable,  // damaged (truncated, bad entropy data) or past the time limit
    NotTaken,    // anything else the codec refuses: no JPEG, too large, CMYK or YCCK
    WriteFailed, // the library or the output refused the write
};

// Re-encodes a JPEG stream as `encode` would its decoded pixels, turned upright, without its EXIF block; with
// `keepIcc`, its colour profile travels when it fits the output. Unturned sources never exist whole in memory:
// rows go from decoder to encoder as they are decoded.
Transcoded transcode(const QByteArray& jpeg, std::FILE* out, int quality, bool keepIcc,
                     std::chrono::milliseconds timeLimit = std::chrono::minutes(5));
// The same from the open file `fd`, read as it is decoded (from its start, a second time for a turned photo):
// the file is never held whole. When reading it failed, `readError` gets the system's error number (0
// otherwise); the result then is Unreadable (or NotTaken when nothing could be read).
Transcoded transcodeFile(int fd, std::FILE* out, int quality, bool keepIcc, int* readError = nullptr,
                         std::chrono::milliseconds timeLimit = std::chrono::minutes(5));

// `icc` when it describes samples of `components` (an RGB profile for 3, a gray one for 1), empty otherwise: a
// CMYK source's profile would misdescribe the RGB it was turned into.
QByteArray profileFitting(const QByteArray& icc, int components);

// The orientation (1-8) stored in an EXIF block (TIFF structure), 1 when it has none or is malformed.
int exifOrientation(const QByteArray& exif);
// The block with its orientation entry set to 1; unchanged when it has none.
QByteArray exifWithUprightOrientation(QByteArray exif);

// Applies an EXIF orientation to the pixels.
Pixels orientUpright(const Pixels& stored, int orientation);

} // namespace kv::jpeg
