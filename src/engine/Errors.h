// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Error.h"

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

// The resize engine's error. SizesNotMade carries the names of the sizes a set is missing.
class ResizeError : public KeyedError<ResizeErrorCase> {
public:
    using Case = ResizeErrorCase;
    // `detail` fills in the sizes of SizesNotMade; for every other case it is the reason.
    explicit ResizeError(Case c, QString detail = {})
        : KeyedError(c, c == Case::SizesNotMade ? QString() : detail), m_detail(std::move(detail)) {}
    static const char* key(Case c);
    QString message() const override;

private:
    QString m_detail;
};

} // namespace kv
