// SPDX-License-Identifier: MIT
#include "platform/Error.h"

namespace kv {

// m_what keeps the bytes alive after return; a throwing conversion must not escape noexcept.
const char* Error::what() const noexcept {
    try {
        m_what = message().toUtf8();
    } catch (...) {
        return "error";
    }
    return m_what.constData();
}

} // namespace kv
