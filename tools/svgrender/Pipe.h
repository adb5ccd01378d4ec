// SPDX-License-Identifier: MIT
#pragma once

#include "platform/images/SvgRenderProtocol.h"

#include <cstddef>
#include <string>

namespace kv::svgrender {

// The standard input and output, read and written whole: each call moves all its bytes or fails (the other end
// closed the pipe, or went away).
class Pipe {
public:
    bool read(void* into, std::size_t bytes);
    bool write(const void* from, std::size_t bytes);
    bool writeReply(Reply reply);
    bool writeText(const std::string& text);
};

} // namespace kv::svgrender
