// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kv {

// In-process JPEG encoding with the library's maximum-compression profile (a mozjpeg build when the project
// was configured with one). Stateless: any number of threads may call it at once.
class MozjpegService {
public:
    virtual ~MozjpegService() = default;

    // Recompresses the JPEG at `input` into `output` at `quality` (clamped to 0-100), upright and without the
    // input's metadata, its colour profile kept. The output's folder is created; the output appears complete or
    // not at all, and is not synced (it is an intermediate the caller places where the user's file goes).
    // Throws CompressionError CannotReadImage (damaged input), MozjpegFailed (anything else), or PlatformError
    // when the folder cannot be created.
    virtual QString compress(const QString& input, const QString& output, int quality) const;

    // Turns any readable image into a JPEG at `quality`: a JPEG input is recompressed, any other is encoded
    // from its first image (CMYK JPEGs too). Colour profiles travel; with `keepMetadata` the EXIF metadata
    // travels too, made to describe the new file (upright, its pixel size, no thumbnail). Throws
    // ConversionError (CannotReadImage for damaged or undecodable input, FailedToFinalize, with the reason for a
    // picture larger than JPEG holds) or PlatformError.
    virtual QString convertToJPEG(const QString& input, const QString& output, int quality, bool keepMetadata) const;
};

} // namespace kv
