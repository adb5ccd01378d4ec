// SPDX-License-Identifier: MIT
#include "Commands.h"

#include <cstdio>

namespace kv::bench {

int runCompress(const QStringList&) {
    std::fprintf(stderr, "kvengine: the compress command is not available yet\n");
    return 2;
}

} // namespace kv::bench
