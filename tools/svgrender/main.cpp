// SPDX-License-Identifier: MIT
// svgrender: reads one SVG drawing with librsvg and draws it at the sizes it is asked for, over its standard
// input and output (platform/images/SvgRenderProtocol.h). The application runs it so that a fault of librsvg,
// or a drawing that needs more memory than it was granted, ends this process and fails that file alone.
#include "Drawing.h"
#include "FailedAllocations.h"
#include "Pipe.h"
#include "Sanitizers.h"

#include "platform/images/SvgRenderProtocol.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

using namespace kv::svgrender;

namespace {

// What librsvg's first use sets up beyond the drawing's own work, whatever its size: the fonts and text layout
// (some 30 MB, measured with one line of text) and a thread for each core, each with its stack and its arena.
std::uint64_t runtimeAllowance() {
    const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    std::uint64_t allowance = (std::uint64_t(64) << 20) + std::uint64_t(cores) * (std::uint64_t(4) << 20);
#ifdef KV_SANITIZER_ALLOCATOR
    // A sanitizer's allocator keeps freed blocks aside before it reuses them (AddressSanitizer's quarantine: 256 MB)
    // and pads every block: a drawing that follows many references takes some 300 MB more than it would.
    allowance += std::uint64_t(1) << 30;
#endif
    return allowance;
}

// The data memory (private, writable) this process has mapped so far: its libraries' data and their start-up
// allocations. In a build with AddressSanitizer it holds the sanitizer's shadow memory too, terabytes reserved
// at its start.
std::uint64_t dataHeld() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return 0;
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmData: %llu kB", &kib) == 1)
            break;
    }
    std::fclose(status);
    return std::uint64_t(kib) << 10;
}

// Holds the process to `work` bytes beyond what it holds now: allocations past it fail, and the process ends
// saying so, instead of taking memory the application was not granted. Never past the hard limit it inherited,
// which it may not raise: `capped` tells whether that limit held it under what it was given.
bool limitMemory(std::uint64_t work, bool& capped) {
    rlimit inherited{};
    if (::getrlimit(RLIMIT_DATA, &inherited) != 0)
        return false;
    rlim_t limit = rlim_t(dataHeld() + runtimeAllowance() + work);
    capped = inherited.rlim_max != RLIM_INFINITY && limit > inherited.rlim_max;
    if (capped)
        limit = inherited.rlim_max;
    const rlimit data{limit, limit};
    return ::setrlimit(RLIMIT_DATA, &data) == 0;
}

int usage() {
    std::fprintf(stderr, "usage: svgrender %s BYTES  (talks over standard input and output)\n", memoryOption);
    return 2;
}

// Reads the document, answers with its size, then draws each size asked for until the pipe closes. Runs out of
// memory with `outOfMemory`.
int serve(int outOfMemory) {
    Pipe pipe;
    std::uint64_t length = 0;
    if (!pipe.read(&length, sizeof length))
        return 1;
    std::vector<unsigned char> document;
    document.resize(length); // under the limit: a length the grant does not cover ends the process here
    if (!pipe.read(document.data(), document.size()))
        return 1;
    std::string whyNot;
    bool parseRanOut = false;
    std::optional<Drawing> drawing = Drawing::parse(document, whyNot, parseRanOut);
    std::vector<unsigned char>().swap(document);
    // Read while memory ran short, a document may lack what libxml2 could not keep: read or not, it ran out.
    if (parseRanOut || anyAllocationFailed())
        return outOfMemory;
    if (!drawing)
        return pipe.writeReply(Reply::Unreadable) && pipe.writeText(whyNot) ? 0 : 1;
    const Size natural = drawing->naturalSize();
    if (!pipe.writeReply(Reply::Parsed) || !pipe.write(&natural.width, sizeof natural.width)
        || !pipe.write(&natural.height, sizeof natural.height))
        return 1;

    std::uint32_t pixels[2];
    while (pipe.read(pixels, sizeof pixels)) {
        const Render render = drawing->render(int(pixels[0]), int(pixels[1]));
        // A render during which memory ran short is no drawing, whatever librsvg made of it: drawn, it lacks what
        // librsvg could not get memory for (a filter's image, a picture it could not decode), and librsvg still
        // calls it a success. A larger share draws all of it.
        if (anyAllocationFailed())
            return outOfMemory;
        bool written = false;
        switch (render.outcome) {
        case Render::Outcome::Drawn:
            written = pipe.writeReply(Reply::Drawn);
            for (std::uint32_t y = 0; written && y < pixels[1]; ++y)
                written = pipe.write(render.pixels + std::size_t(render.stride) * y, std::size_t(pixels[0]) * 4);
            break;
        case Render::Outcome::Refused:
            written = pipe.writeReply(Reply::Refused) && pipe.writeText(render.reason);
            break;
        case Render::Outcome::NotDrawn:
            written = pipe.writeReply(Reply::NotDrawn);
            break;
        case Render::Outcome::OutOfMemory:
            return outOfMemory;
        }
        if (!written)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 || std::strcmp(argv[1], memoryOption) != 0)
        return usage();
    char* end = nullptr;
    errno = 0;
    const unsigned long long work = std::strtoull(argv[2], &end, 10);
    if (errno != 0 || end == argv[2] || *end != '\0')
        return usage();
    // A dump of a process this size helps nobody and takes the disk.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // An application that went away ends this process at its next write, quietly.
    std::signal(SIGPIPE, SIG_IGN);
    bool capped = false;
    if (!limitMemory(work, capped)) {
        std::perror("svgrender: cannot limit its memory");
        return 1;
    }
    const int outOfMemory = capped ? outOfMemoryAtDataLimitStatus : outOfMemoryStatus;
    endFaultsAfterFailedAllocationWith(outOfMemory);
    int status = 0;
    try {
        status = serve(outOfMemory);
    } catch (const std::bad_alloc&) {
        status = outOfMemory;
    }
    // Nothing to tidy up: what librsvg and its libraries set up goes with the process.
    std::fflush(stderr);
    ::_exit(status);
}
