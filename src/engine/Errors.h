// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Error.h"

#include <QStringList>

namespace kv {

enum class ConversionErrorCase {
    CannotReadImage,
    CannotCreateDestinationData,
    CannotCreateImageDestination,
    FailedToFinalize,
    UnsupportedFormat,
    CannotConvertFormat,
    CannotRenderSvg,
    VtracerNotFound,
    VtracerFailed,
    InvalidInput,
    CannotCreateOutput,
    MultiframeNotSupported,
    // The input to be replaced changed while it was converted: it stays as it is.
    ChangedWhileConverting,
};

// The conversion service's error.
class ConversionError : public KeyedError<ConversionErrorCase> {
public:
    using Case = ConversionErrorCase;
    using KeyedError::KeyedError;
    static const char* key(Case c);
    QString message() const override;
};

enum class CompressionErrorCase {
    CannotReadImage,
    CannotCreateDestinationData,
    CannotCreateImageDestination,
    FailedToFinalize,
    PngquantNotFound,
    PngquantFailed,
    PngquantQualityTooLow,
    PngquantFileTooLarge,
    MozjpegNotFound,
    MozjpegFailed,
    // Not in the original set: an animated or multi-page input would lose frames.
    MultiframeNotSupported,
    // Nor this: a format that cannot be written again in its own type (GIF, ICO, SVG), refused before reading.
    FormatNotCompressed,
    // Nor this: the input to be replaced changed while it was compressed, and stays as it is.
    ChangedWhileCompressing,
};

// The compression service's error, also raised by the pngquant and JPEG runners.
class CompressionError : public KeyedError<CompressionErrorCase> {
public:
    using Case = CompressionErrorCase;
    using KeyedError::KeyedError;
    static const char* key(Case c);
    QString message() const override;
};

enum class ResizeErrorCase {
    CannotReadImage,
    CannotCreateDestination,
    FailedToResize,
    InvalidSize,
    CannotCreateOutputFolder,
    CannotCreateAssetCatalog,
    CannotRenderSvg,
    SizesNotMade,
};

// The resize engine's error. SizesNotMade carries the names of the sizes a set is missing and the files of the
// sizes that were written.
class ResizeError : public KeyedError<ResizeErrorCase> {
public:
    using Case = ResizeErrorCase;
    // `detail` fills in the sizes of SizesNotMade; for every other case it is the reason.
    explicit ResizeError(Case c, QString detail = {}, QStringList written = {})
        : KeyedError(c, c == Case::SizesNotMade ? QString() : detail), m_detail(std::move(detail)),
          m_written(std::move(written)) {}
    static const char* key(Case c);
    QString message() const override;
    // The files a set that failed in part did write, in table order; empty otherwise.
    const QStringList& written() const { return m_written; }

private:
    QString m_detail;
    QStringList m_written;
};

} // namespace kv
