// SPDX-License-Identifier: MIT
// Points the fake-data generator at the build's resource folder before any test makes a parser, as the
// application does with its own resource folder.
#include "Mimicore/Config.h"

#include <gtest/gtest.h>

namespace {

class ResourcesEnvironment : public testing::Environment {
public:
    void SetUp() override { mimicore::setResourceDirectories({KV_BUILD_DIR "/Resources"}); }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new ResourcesEnvironment);

} // namespace
