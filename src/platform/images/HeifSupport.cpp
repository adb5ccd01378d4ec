// SPDX-License-Identifier: MIT
#include "platform/images/HeifSupport.h"

#include <mutex>

namespace kv::images {

void initialiseHeif() {
    static std::once_flag once;
    // Never balanced by heif_deinit: the plugins stay loaded while the process runs.
    std::call_once(once, [] { heif_init(nullptr); });
}

} // namespace kv::images
