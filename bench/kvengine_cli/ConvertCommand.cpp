// SPDX-License-Identifier: MIT
#include "Commands.h"

#include <cstdio>

namespace kv::bench {

int runConvert(const QStringList&) {
    std::fprintf(stderr, "kvengine: the convert command is not available yet\n");
    return 2;
}

} // namespace kv::bench
