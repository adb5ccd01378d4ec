// SPDX-License-Identifier: MIT
// The kvengine command with a rename service that stops where the test asks (StoppingRenames.h), for the tests
// that kill a `kvengine rename` outright at each step of its moves. Everything after the stop point is kvengine's
// own command line.
//
// usage: kvengine_rename_child MOVE noted|step|moved K rename FILE... [options]
#include "StoppingRenames.h"

#include "Kvengine.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: kvengine_rename_child MOVE noted|step|moved K rename FILE... [options]\n", stderr);
        return 2;
    }
    const kv::test::StoppingService service(kv::test::StopPoint::from(argv[1], argv[2], argv[3]));
    std::vector<char*> command{argv[0]};
    command.insert(command.end(), argv + 4, argv + argc);
    int count = int(command.size());
    command.push_back(nullptr);
    return kv::bench::runKvengine(count, command.data(), service);
}
