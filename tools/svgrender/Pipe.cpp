// SPDX-License-Identifier: MIT
#include "Pipe.h"

#include <cerrno>
#include <cstdint>
#include <unistd.h>

namespace kv::svgrender {

namespace {

// Moves all `bytes` with `move` (read or write on one descriptor), however many calls that takes.
template <typename Byte, typename Move> bool whole(Move move, Byte* at, std::size_t bytes) {
    // A call cut short by a signal (EINTR) moved nothing and is repeated. A result of 0 (end of
    // input, or nothing written) or any other error ends the transfer as failed, so the loop never
    // spins on a closed pipe.
    while (bytes > 0) {
        const ssize_t moved = move(at, bytes);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return false;
        // A partial move advances the cursor and shrinks what is left: 10 bytes asked and 4 moved
        // means the next call asks for 6 from at + 4.
        at += moved;
        bytes -= std::size_t(moved);
    }
    return true;
}

} // namespace

bool Pipe::read(void* into, std::size_t bytes) {
    return whole([](char* at, std::size_t n) { return ::read(STDIN_FILENO, at, n); }, static_cast<char*>(into), bytes);
}

bool Pipe::write(const void* from, std::size_t bytes) {
    return whole([](const char* at, std::size_t n) { return ::write(STDOUT_FILENO, at, n); },
                 static_cast<const char*>(from), bytes);
}

bool Pipe::writeReply(Reply reply) {
    // The reply code goes out as four bytes in this process's own byte order.
    const auto code = static_cast<std::uint32_t>(reply);
    return write(&code, sizeof code);
}

bool Pipe::writeText(const std::string& text) {
    const auto length = std::uint32_t(text.size());
    // A length prefix, then the bytes with no terminator. An empty text is sent as its zero length
    // alone, since the second write has nothing to move and succeeds.
    return write(&length, sizeof length) && write(text.data(), text.size());
}

} // namespace kv::svgrender
