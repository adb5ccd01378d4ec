// SPDX-License-Identifier: MIT
#include "FailedAllocations.h"
#include "Sanitizers.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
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

void forgetFailedAllocations() { failed = 0; }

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
