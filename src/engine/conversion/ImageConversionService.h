// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ImageFormat.h"
#include "engine/ProcessingTypes.h"
#include "engine/compression/PngquantService.h"
#include "engine/conversion/VtracerService.h"
#include "engine/jpeg/MozjpegService.h"
#include "platform/SafeWrite.h"

#include <QImage>
#include <QString>

namespace kv {

class ImageSource;
class WebPCoder;

// Converts one image file into one of the eight target formats per call. The route follows the target (and,
// for HEIC, TIFF and BMP, whether the source is WebP); SVG inputs are first rendered at most 1024 pixels on
// their longer side. Intermediate files live in a private temporary folder of the call, removed on every
// exit; the output is committed atomically under a free name (OutputNames.h), and with replace-original the
// input is removed only once its replacement is in place, never replacing another file; a multi-frame input
// is never replaced by its first frame. Immutable after construction: any number of threads
// may call it at once.
class ImageConversionService {
public:
    ImageConversionService();
    ImageConversionService(const WebPCoder &webPCoder, PngquantService pngquant, MozjpegService mozjpeg,
                           VtracerService vtracer, SafeWrite writer = SafeWrite());
    virtual ~ImageConversionService() = default;

    // Throws ConversionError, CompressionError (pngquant, for PNG and ICO), or PlatformError; the result
    // always has success, a path and a size.
    virtual ProcessingResult convert(const QString &inputPath, const ConversionSettings &settings) const;

    // Replace-original: beside the input, its last extension replaced by the target's. Otherwise the chosen
    // (or default) folder, created when missing, plus the input's base name and the target's extension
    // (".jpeg", ".tiff": the raw value in lower case). Throws ConversionError CannotCreateDestinationData or
    // PlatformError.
    virtual QString outputPath(const QString &inputPath, ImageFormat target, const ConversionSettings &settings) const;

    // The routes. `input` is the file the user added (it names the output and is the file replace-original
    // removes); `source` / `workingSource` is what the pixels are read from (a rendering of an SVG input
    // when `rendered`). The PNG and ICO routes let go of the source's bytes once they have decoded it, before
    // the quantiser runs.
    virtual ProcessingResult convertToSVG(const QString &input, const QString &output,
                                          const ConversionSettings &settings) const;
    virtual ProcessingResult convertToPNG(const QString &input, ImageSource &source, const QString &output,
                                          const ConversionSettings &settings, bool rendered) const;
    virtual ProcessingResult convertToJPEG(const QString &input, const QString &workingSource, const QString &output,
                                           const ConversionSettings &settings) const;
    virtual ProcessingResult convertToWebP(const QString &input, ImageSource &source, const QString &output,
                                           const ConversionSettings &settings, bool rendered) const;
    virtual ProcessingResult convertToICO(const QString &input, ImageSource &source, const QString &output,
                                          const ConversionSettings &settings) const;
    virtual ProcessingResult convertWebPSource(const QString &input, const ImageSource &source,
                                               const QString &output, const QString &typeIdentifier,
                                               const ConversionSettings &settings) const;
    virtual ProcessingResult convertWithImageIO(const QString &input, const ImageSource &source, const QString &output,
                                                const QString &typeIdentifier, const ConversionSettings &settings,
                                                bool rendered) const;

    // Whether a file is an SVG source, and its rendering fitted into w by h points.
    static bool isSVGFile(const QString &path);
    static QImage renderSVG(const QString &path, double width, double height);

    // The format name of a file: by its content when readable ("PNG", "JPEG", ... "ICO"), else its extension
    // in upper case (possibly empty).
    static QString detectFormat(const QString &path);

    // The quality the JPEG encoder gets: rounded, halves away from zero, clamped to 0-100.
    static int jpegQuality(double quality);

private:
    // The work of convert(), on the input's absolute path, noted when it is to be replaced.
    ProcessingResult convertAsRead(const QString &input, const ConversionSettings &settings) const;
    // Puts the finished file in place (see the class comment) and reports it.
    ProcessingResult place(const QString &input, const QString &finished, const QString &output,
                           const ConversionSettings &settings) const;
    ProcessingResult placeBytes(const QString &input, const QByteArray &bytes, const QString &output,
                                const ConversionSettings &settings) const;
    // pngquant's file from the plain PNG, or the plain PNG itself when the quality range cannot be reached.
    QString quantisedOrLossless(const QString &plainPng, const QString &quantised, double quality) const;
    ProcessingResult encodeAndPlace(const QString &input, QImage image, const ImageSource *metadataSource,
                                    const QString &output, const QString &typeIdentifier,
                                    const ConversionSettings &settings) const;

    const WebPCoder &m_webPCoder;
    PngquantService m_pngquant;
    MozjpegService m_mozjpeg;
    VtracerService m_vtracer;
    SafeWrite m_writer;
};

} // namespace kv
