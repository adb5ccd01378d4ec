// SPDX-License-Identifier: MIT
#include "app/WorkflowModels.h"

#include "dummy/DummyFileViewModel.h"
#include "platform/Preferences.h"
#include "rename/BatchRenameService.h"
#include "rename/BatchRenameViewModel.h"
#include "schema/SchemaLibrary.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ImageResizeViewModel.h"
#include "workflows/ModelRegistry.h"

#include <memory>

namespace kv {

void registerWorkflowModels(ModelRegistry& registry, Preferences& preferences) {
    // One factory per tool model, each given the preferences store and the services it works with. The store
    // outlives the registry (both belong to the application).
    registry.registerFactory<ImageCompressViewModel>(
        [&preferences] { return std::make_unique<ImageCompressViewModel>(preferences); });
    registry.registerFactory<ImageConverterViewModel>(
        [&preferences] { return std::make_unique<ImageConverterViewModel>(preferences); });
    registry.registerFactory<ImageResizeViewModel>(
        [&preferences] { return std::make_unique<ImageResizeViewModel>(preferences); });
    registry.registerFactory<BatchRenameViewModel>([&preferences] {
        return std::make_unique<BatchRenameViewModel>(preferences, std::make_shared<const BatchRenameService>());
    });
    // The application's one schema library is made here, when the dummy tool first needs its model.
    registry.registerFactory<DummyFileViewModel>([&preferences] {
        return std::make_unique<DummyFileViewModel>(preferences, std::make_shared<SchemaLibrary>(preferences),
                                                    makeDummyFileJobService());
    });
}

} // namespace kv
