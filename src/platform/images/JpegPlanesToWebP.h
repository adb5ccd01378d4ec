// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace kv::images {

// A JPEG that stores its colours as YCbCr with the chroma at half size both ways (4:2:0, as cameras and most
// writers store photos) already holds the three planes a lossy WebP picture is made of. They go from the JPEG
// decoder to the WebP encoder as they are, with no RGB picture in between, so the chroma is not smoothed up and
// down again and no image-sized RGB buffer exists; only the value ranges are mapped (JPEG's full range onto
// WebP's video range).
enum class JpegPlanesOutcome {
    Encoded,
    NotTaken,     // not such a JPEG (other chroma sizes, grayscale, CMYK, RGB-coded, an unreadable header, over
                  // the decode limits): decode it the general way, which also gives the reason it cannot be read
    Damaged,      // the compressed data is damaged or truncated, or decoding took too long
    EncodeFailed, // the WebP encoder refused the picture
};

struct JpegPlanesWebP {
    JpegPlanesOutcome outcome = JpegPlanesOutcome::NotTaken;
    QByteArray file; // the WebP file when encoded
};

// Encodes the stored pixels of the JPEG file `jpeg` at quality 0-1, the ICC profile and EXIF block (TIFF
// structure) in their chunks when not empty. The stored pixels are taken as they are: the caller takes the
// general way for a picture that must be turned upright first.
JpegPlanesWebP jpegPlanesToWebP(const QByteArray& jpeg, double quality, const QByteArray& iccProfile,
                                const QByteArray& exifBlock);

} // namespace kv::images
