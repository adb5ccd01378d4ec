// SPDX-License-Identifier: MIT
#include "platform/images/SvgLibrary.h"

#include "platform/LazyLibrary.h"

namespace kv::images {

const SvgLibrary* svgLibrary() {
    // Runs once, on the first call from any thread; a missing library or function makes every
    // later call return null.
    static const SvgLibrary* const library = []() -> const SvgLibrary* {
        static const LazyLibrary opened({"librsvg-2.so.2", "libcairo.so.2", "libgobject-2.0.so.0", "libglib-2.0.so.0"});
        static SvgLibrary functions;
        bool found = opened.isOpen();
// `found` short-circuits, so nothing more is resolved after the first function that is missing.
#define KV_SVG_RESOLVE(name) found = found && opened.resolve(functions.name, #name);
        KV_SVG_FUNCTIONS(KV_SVG_RESOLVE)
#undef KV_SVG_RESOLVE
        return found ? &functions : nullptr;
    }();
    return library;
}

} // namespace kv::images
