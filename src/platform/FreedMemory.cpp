// SPDX-License-Identifier: MIT
#include "platform/FreedMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV_SANITIZER_ALLOCATOR
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KV_SANITIZER_ALLOCATOR
#endif
#endif

namespace kv {

// The argument 0 asks glibc to keep no spare padding at the top of the heap, so as much freed
// memory as it can release goes back.
void giveBackFreedMemory() {
#if defined(__GLIBC__) && !defined(KV_SANITIZER_ALLOCATOR)
    ::malloc_trim(0);
#endif
}

} // namespace kv
