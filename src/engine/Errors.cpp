// SPDX-License-Identifier: MIT
#include "engine/Errors.h"

#include "platform/Localization.h"

namespace kv {

// Maps each case to its translation id. QT_TRID_NOOP only marks the literal for extraction and
// yields it unchanged, so L() translates it later. Several ids are shared across the three error
// types, so one translated text serves all of them.
const char* ConversionError::key(Case c) {
    switch (c) {
    case Case::CannotReadImage: return QT_TRID_NOOP("error_cannot_read_image");
    case Case::CannotCreateDestinationData: return QT_TRID_NOOP("error_cannot_create_destination_data");
    case Case::CannotCreateImageDestination: return QT_TRID_NOOP("error_cannot_create_image_destination");
    case Case::FailedToFinalize: return QT_TRID_NOOP("error_failed_to_finalize");
    case Case::UnsupportedFormat: return QT_TRID_NOOP("error_unsupported_format");
    case Case::CannotConvertFormat: return QT_TRID_NOOP("error_cannot_convert_format");
    case Case::CannotRenderSvg: return QT_TRID_NOOP("error_cannot_render_svg");
    case Case::VtracerNotFound: return QT_TRID_NOOP("error_vtracer_not_found");
    case Case::VtracerFailed: return QT_TRID_NOOP("error_vtracer_failed");
    case Case::InvalidInput: return QT_TRID_NOOP("error_invalid_input");
    case Case::CannotCreateOutput: return QT_TRID_NOOP("error_cannot_create_output");
    case Case::MultiframeNotSupported: return QT_TRID_NOOP("error_multiframe_not_supported");
    case Case::ChangedWhileConverting: return QT_TRID_NOOP("error_changed_while_converting");
    }
    // Reached only by a value outside the listed enumerators, such as an integer cast to Case,
    // since the switch has a return for every enumerator in the header.
    return "";
}
// The case's translated text goes to the base's withReason, which gets whatever reason the error
// was constructed with.
QString ConversionError::message() const { return withReason(L(key(m_case))); }

// Keep this switch in step with CompressionErrorCase. An enumerator added there without a case
// here falls through to the empty id.
const char* CompressionError::key(Case c) {
    switch (c) {
    case Case::CannotReadImage: return QT_TRID_NOOP("error_cannot_read_image");
    case Case::CannotCreateDestinationData: return QT_TRID_NOOP("error_cannot_create_destination_data");
    case Case::CannotCreateImageDestination: return QT_TRID_NOOP("error_cannot_create_image_destination");
    case Case::FailedToFinalize: return QT_TRID_NOOP("error_failed_to_finalize");
    case Case::PngquantNotFound: return QT_TRID_NOOP("error_pngquant_not_found");
    case Case::PngquantFailed: return QT_TRID_NOOP("error_pngquant_failed");
    case Case::PngquantQualityTooLow: return QT_TRID_NOOP("error_pngquant_quality_too_low");
    case Case::PngquantFileTooLarge: return QT_TRID_NOOP("error_pngquant_file_too_large");
    case Case::MozjpegNotFound: return QT_TRID_NOOP("error_mozjpeg_not_found");
    case Case::MozjpegFailed: return QT_TRID_NOOP("error_mozjpeg_failed");
    case Case::MultiframeNotSupported: return QT_TRID_NOOP("error_multiframe_not_supported");
    case Case::FormatNotCompressed: return QT_TRID_NOOP("error_format_not_compressed");
    case Case::ChangedWhileCompressing: return QT_TRID_NOOP("error_changed_while_compressing");
    }
    return "";
}
QString CompressionError::message() const { return withReason(L(key(m_case))); }

const char* ResizeError::key(Case c) {
    switch (c) {
    case Case::CannotReadImage: return QT_TRID_NOOP("error_cannot_read_image");
    // This case shares the id the other two errors use for CannotCreateImageDestination, so the
    // resize engine needs no text of its own here.
    case Case::CannotCreateDestination: return QT_TRID_NOOP("error_cannot_create_image_destination");
    // Ids that only resizing uses carry the "resize_error_" prefix. The shared ones keep "error_".
    case Case::FailedToResize: return QT_TRID_NOOP("resize_error_failed_to_resize");
    case Case::InvalidSize: return QT_TRID_NOOP("resize_error_invalid_size");
    case Case::CannotCreateOutputFolder: return QT_TRID_NOOP("resize_error_cannot_create_output_folder");
    case Case::CannotCreateAssetCatalog: return QT_TRID_NOOP("resize_error_cannot_create_asset_catalog");
    case Case::CannotRenderSvg: return QT_TRID_NOOP("error_cannot_render_svg");
    case Case::SizesNotMade: return QT_TRID_NOOP("resize_error_sizes_not_made");
    }
    return "";
}
// For SizesNotMade, the constructor passed an empty reason to the base and kept detail in
// m_detail. Its text therefore has the sizes filled into its placeholder instead of a reason
// appended. For example, ResizeError(Case::SizesNotMade, "64, 128") gives the translated text with
// "64, 128" in place of %1.
QString ResizeError::message() const {
    if (m_case == Case::SizesNotMade)
        return L(key(m_case)).arg(m_detail);
    // Every other case gave detail to the base as the reason, so the usual keyed message applies.
    return withReason(L(key(m_case)));
}

} // namespace kv
