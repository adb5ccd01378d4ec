// SPDX-License-Identifier: MIT
#pragma once

namespace kv {

class ModelRegistry;
class Preferences;

// Tells the registry how to make each tool's workflow model. A tool's model is registered here, once, next
// to the services it is given; screens then ask the registry for it.
void registerWorkflowModels(ModelRegistry& registry, Preferences& preferences);

} // namespace kv
