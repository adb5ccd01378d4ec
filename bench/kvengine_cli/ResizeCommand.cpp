// SPDX-License-Identifier: MIT
#include "Commands.h"

#include <cstdio>

namespace kv::bench {

int runResize(const QStringList&) {
    std::fprintf(stderr, "kvengine: the resize command is not available yet\n");
    return 2;
}

} // namespace kv::bench
