// SPDX-License-Identifier: MIT
#include "app/WorkflowModels.h"

#include "platform/Preferences.h"
#include "workflows/ModelRegistry.h"

namespace kv {

void registerWorkflowModels(ModelRegistry& registry, Preferences& preferences) {
    // One registerFactory<Model>(...) call per tool model, each made with `preferences` and its services.
    static_cast<void>(registry);
    static_cast<void>(preferences);
}

} // namespace kv
