// SPDX-License-Identifier: MIT
// A process with svgrender's watch on failed allocations: asks for memory once, in one of the ways svgrender's
// libraries do, then says whether the watch noted a failed allocation ("failed") or not ("not failed"). Started
// under a data-size limit (ulimit -d), a request over it fails.
//
// usage: failed_allocations_child allocator|thread|mapping|protection BYTES
#include "FailedAllocations.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sys/mman.h>

namespace {

void* nothing(void*) {
    return nullptr;
}

// Asks for `bytes` the way `way` names; false for a way it does not know.
bool ask(const char* way, std::size_t bytes) {
    if (std::strcmp(way, "allocator") == 0) {
        void* volatile block = std::calloc(1, bytes); // volatile: the request is made though the block is unused
        std::free(block);
    } else if (std::strcmp(way, "thread") == 0) {
        // A thread's stack, mapped inside glibc.
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, bytes);
        pthread_t thread;
        if (pthread_create(&thread, &attributes, nothing, nullptr) == 0)
            pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
    } else if (std::strcmp(way, "mapping") == 0) {
        void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped != MAP_FAILED)
            munmap(mapped, bytes);
    } else if (std::strcmp(way, "protection") == 0) {
        // Reserved without access, which takes no data memory, then made writable, which does.
        void* mapped = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED)
            return true;
        mprotect(mapped, bytes, PROT_READ | PROT_WRITE);
        munmap(mapped, bytes);
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 || !ask(argv[1], std::strtoull(argv[2], nullptr, 10))) {
        std::fputs("usage: failed_allocations_child allocator|thread|mapping|protection BYTES\n", stderr);
        return 2;
    }
    std::puts(kv::svgrender::anyAllocationFailed() ? "failed" : "not failed");
    return 0;
}
