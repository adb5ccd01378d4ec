// SPDX-License-Identifier: MIT
#include "FailedAllocations.h"
#include "Sanitizers.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t failed = 0;
int faultStatus = 0;

} // namespace

#ifndef KV_SANITIZER_ALLOCATOR
namespace {

void* noted(void* block) {
    if (!block)
        failed = 1;
    return block;
}

// The C library's function of that name, past the wrapper of it here.
template <typename Function> Function* following(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

void* notedMapping(void* mapped) {
    if (mapped == MAP_FAILED && errno == ENOMEM)
        failed = 1;
    return mapped;
}

} // namespace

// glibc's allocator under its exported names: every allocation of this process, its libraries' included, passes
// through these wrappers (free and malloc_usable_size stay glibc's own, which own the blocks).
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) noexcept { return noted(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) noexcept { return noted(__libc_calloc(count, size)); }
void* realloc(void* block, std::size_t size) noexcept {
    void* moved = __libc_realloc(block, size);
    if (!moved && size != 0)
        failed = 1;
    return moved;
}
void* memalign(std::size_t alignment, std::size_t size) noexcept { return noted(__libc_memalign(alignment, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept { return noted(__libc_memalign(alignment, size)); }
int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* made = noted(__libc_memalign(alignment, size));
    if (!made)
        return ENOMEM;
    *block = made;
    return 0;
}

// Memory the libraries map for themselves, past the allocator: Rust's signal stack for each of its threads, libffi's
// and PCRE2's code, a font HarfBuzz makes writable. (The allocator's own mappings are inside glibc: what fails
// there the wrappers above see as a null.)
void* mmap(void* at, std::size_t length, int protection, int flags, int file, off_t offset) noexcept {
    static const auto real = following<decltype(::mmap)>("mmap");
    return notedMapping(real(at, length, protection, flags, file, offset));
}
void* mmap64(void* at, std::size_t length, int protection, int flags, int file, off64_t offset) noexcept {
    static const auto real = following<decltype(::mmap64)>("mmap64");
    return notedMapping(real(at, length, protection, flags, file, offset));
}
int mprotect(void* at, std::size_t length, int protection) noexcept {
    static const auto real = following<decltype(::mprotect)>("mprotect");
    const int result = real(at, length, protection);
    if (result != 0 && errno == ENOMEM)
        failed = 1;
    return result;
}

// A thread's stack is mapped inside glibc, out of the wrappers' sight. A thread that could not get one (glib's and
// pango's workers, Rust's thread pool) fails with EAGAIN and leaves ENOMEM behind, where a limit on the number of
// threads leaves EAGAIN.
int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) noexcept {
    static const auto real = following<decltype(::pthread_create)>("pthread_create");
    errno = 0;
    const int made = real(thread, attributes, start, argument);
    if (made == EAGAIN && errno == ENOMEM)
        failed = 1;
    return made;
}
}
#endif

namespace kv::svgrender {
namespace {

void onFault(int signal) {
    if (failed)
        ::_exit(faultStatus);
    // Not ours to judge: the action is back to the default, so the fault ends the process as it would have.
    ::raise(signal);
}

} // namespace

bool anyAllocationFailed() { return failed != 0; }

void endFaultsAfterFailedAllocationWith(int status) {
    faultStatus = status;
    // A fault may come from a stack that is full: the handler runs on a stack of its own.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_handler = onFault;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGTRAP, SIGFPE})
        ::sigaction(signal, &action, nullptr);
}

} // namespace kv::svgrender
