// SPDX-License-Identifier: MIT
#pragma once

// KV_SANITIZER_ALLOCATOR: this program is built with a sanitizer whose allocator replaces glibc's (AddressSanitizer,
// ThreadSanitizer, MemorySanitizer).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KV_SANITIZER_ALLOCATOR 1
#endif
#endif
