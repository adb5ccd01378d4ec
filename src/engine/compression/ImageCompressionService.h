// SPDX-License-Identifier: MIT
#pragma once

#include "engine/compression/CompressionService.h"
#include "engine/compression/PngquantService.h"
#include "engine/jpeg/MozjpegService.h"
#include "platform/SafeWrite.h"

#include <functional>

namespace kv {

class ImageSource;
class WebPCoder;

// Makes one image file smaller in its own format by one of four routes chosen by its content type: WebP
// through the shared WebP coder, PNG through pngquant, JPEG through the in-process recompression, anything
// else through the image encoder in the same type. Every route works in a private temporary folder and
// commits the finished file atomically, so an input being replaced is never lost, whatever fails. A result
// that is not smaller than the input is not kept: the input's picture data is, without the metadata a
// compressed file leaves out (StrippedOriginal.h). Colour profiles travel, no other metadata; pixels are
// written upright. Transparency is never lost.
// Immutable after construction; any number of threads may call it at once.
class ImageCompressionService : public CompressionService {
public:
    explicit ImageCompressionService(PngquantService pngquant = PngquantService(),
                                     MozjpegService mozjpeg = MozjpegService());
    ImageCompressionService(PngquantService pngquant, MozjpegService mozjpeg, const WebPCoder& webPCoder,
                            SafeWrite writer);

    // Throws CompressionError or PlatformError; the result always has success, a path and a size.
    ProcessingResult compress(const QString& inputPath, const CompressionSettings& settings) const override;

    // The input itself when replacing; otherwise the chosen (or default) folder, created when missing, plus the
    // input's file name. Throws CompressionError CannotCreateDestinationData or PlatformError.
    virtual QString outputPath(const QString& inputPath, const CompressionSettings& settings) const;

    // The routes get the input already opened by compress(), so that it is read once.
    virtual ProcessingResult compressWebP(const QString& input, const ImageSource& source, const QString& output,
                                          const CompressionSettings& settings) const;
    virtual ProcessingResult compressJPEG(const QString& input, const QString& output,
                                          const CompressionSettings& settings) const;
    virtual ProcessingResult compressPNG(const QString& input, const ImageSource& source, const QString& output,
                                         const CompressionSettings& settings) const;
    virtual ProcessingResult compressWithImageIO(const QString& input, const ImageSource& source,
                                                 const QString& typeIdentifier, const QString& output,
                                                 const CompressionSettings& settings) const;

    // The input as it is kept when nothing smaller comes out of it: its path, its content type and the EXIF
    // orientation the image reader applies to it.
    struct Original {
        QString path;
        QString type;
        int orientation = 1;
    };

    // Puts a compressed file in place. When it is not smaller than the input's picture data stripped of its
    // metadata (StrippedOriginal.h), that is kept instead: replacing, the input is replaced by it (left as it is
    // when nothing was to go); otherwise the output is that copy of the input. The copy is used only once it reads
    // back as the input's very picture (SamePicture.h); one that cannot be made, or does not, gives way to the
    // compressed file, whatever its size. Outputs take a free name unless the planned one is free or this entry's
    // previous output (see OutputNames.h).
    ProcessingResult placeSmaller(const Original& input, const QByteArray& compressed, const QString& output,
                                  const CompressionSettings& settings) const;

    // The same for a compressed result in the finished file `compressed`, which is copied, never read whole.
    ProcessingResult placeSmallerFile(const Original& input, const QString& compressed, const QString& output,
                                      const CompressionSettings& settings) const;

    // What both place: the compressed result when it is smaller, through `placeCompressed` (which writes it over
    // the input when replacing, to the output's place otherwise, and returns the path written); otherwise the
    // input as described above.
    ProcessingResult placeIfSmaller(const Original& input, qint64 compressedSize, const QString& output,
                                    const CompressionSettings& settings,
                                    const std::function<QString()>& placeCompressed) const;

    // The whole-number quality the JPEG route encodes at (the fraction dropped: 79.9 gives 79).
    static int jpegQuality(double quality);

private:
    // The work of compress(), on the input's absolute path, noted when it is to be replaced.
    ProcessingResult compressAsRead(const QString& input, const CompressionSettings& settings) const;

    PngquantService m_pngquant;
    MozjpegService m_mozjpeg;
    const WebPCoder& m_webPCoder;
    SafeWrite m_writer;
};

} // namespace kv
