// SPDX-License-Identifier: MIT
#include "dummy/DummyFileError.h"

#include "platform/Localization.h"

namespace kv {

// Each case maps to its own translation id; QT_TRID_NOOP only marks the id for extraction and
// yields the id itself, so L() in message() does the translating later.
const char* DummyFileError::key(Case c) {
    switch (c) {
    case Case::InvalidDimensions: return QT_TRID_NOOP("error_dummy_invalid_dimensions");
    case Case::InvalidFileSize: return QT_TRID_NOOP("error_dummy_invalid_size");
    case Case::CannotCreateImage: return QT_TRID_NOOP("error_dummy_cannot_create_image");
    case Case::CannotSaveImage: return QT_TRID_NOOP("error_dummy_cannot_save_image");
    case Case::CannotCreateTextFile: return QT_TRID_NOOP("error_dummy_cannot_create_text_file");
    case Case::CannotWriteTextFile: return QT_TRID_NOOP("error_dummy_cannot_write_text_file");
    case Case::TemplateNotFound: return QT_TRID_NOOP("error_dummy_template_not_found");
    case Case::TargetSizeTooSmall: return QT_TRID_NOOP("error_dummy_target_size_too_small");
    }
    // Reached only when c holds a value outside the listed cases, which falls through the switch.
    return "";
}

QString DummyFileError::message() const {
    const QString text = L(key(m_case));
    // The reason follows after one space only when it is non-empty, e.g. the text for
    // CannotWriteTextFile, then " /out/dummy_1.txt: No space left on device".
    return m_reason.isEmpty() ? text : text + QLatin1Char(' ') + m_reason;
}

} // namespace kv
