// SPDX-License-Identifier: MIT
#include "platform/images/HeifSupport.h"

#include "platform/LazyLibrary.h"

namespace kv::images {
namespace {

const HeifLibrary* opened() {
    static const HeifLibrary* const library = []() -> const HeifLibrary* {
        static const LazyLibrary shared({"libheif.so.1"});
        static HeifLibrary functions;
        bool found = shared.isOpen();
#define KV_HEIF_RESOLVE(name) found = found && shared.resolve(functions.name, #name);
        KV_HEIF_FUNCTIONS(KV_HEIF_RESOLVE)
#undef KV_HEIF_RESOLVE
        if (!found)
            return nullptr;
        // Never balanced by heif_deinit: the plugins stay loaded while the process runs.
        functions.heif_init(nullptr);
        return &functions;
    }();
    return library;
}

} // namespace

bool initialiseHeif() {
    return opened() != nullptr;
}

const HeifLibrary& heif() {
    return *opened();
}

} // namespace kv::images
