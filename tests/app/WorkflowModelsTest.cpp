// SPDX-License-Identifier: MIT
#include "app/WorkflowModels.h"
#include "platform/Preferences.h"
#include "rename/BatchRenameViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ImageResizeViewModel.h"
#include "workflows/ModelRegistry.h"

#include <gtest/gtest.h>

namespace {

// Each image tool gets exactly one model from the application's registry, made over the application's store.
TEST(WorkflowModels, ConverterAndResizeModelsComeFromTheRegistry) {
    // The target format and preset are stored before registration, so the models can show them
    // only if they read this store when they are built.
    kv::MemoryPreferences preferences;
    preferences.setString(kv::ImageConverterViewModel::targetFormatKey, QStringLiteral("ICO"));
    preferences.setString(kv::ImageResizeViewModel::selectedPresetKey, QStringLiteral("custom"));
    kv::ModelRegistry registry;
    kv::registerWorkflowModels(registry, preferences);

    // The registry gives out a pointer it keeps; the second lookup below must return the very same
    // object, so one model serves the tool.
    kv::ImageConverterViewModel* converter = registry.model<kv::ImageConverterViewModel>();
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(registry.model<kv::ImageConverterViewModel>(), converter);
    // The stored text "ICO" comes back as ImageFormat::Ico.
    EXPECT_EQ(converter->targetFormat(), kv::ImageFormat::Ico);

    kv::ImageResizeViewModel* resize = registry.model<kv::ImageResizeViewModel>();
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(registry.model<kv::ImageResizeViewModel>(), resize);
    // The stored text "custom" comes back as ResizePreset::Custom.
    EXPECT_EQ(resize->selectedPreset(), kv::ResizePreset::Custom);
}

TEST(WorkflowModels, RenameModelComesFromTheRegistryWithItsStoredSettings) {
    kv::MemoryPreferences preferences;
    // 42 lies within the start number's bounds, so it comes back unchanged and not moved to a
    // bound.
    preferences.setInt(kv::BatchRenameViewModel::renameStartNumberKey, 42);
    kv::ModelRegistry registry;
    kv::registerWorkflowModels(registry, preferences);

    kv::BatchRenameViewModel* rename = registry.model<kv::BatchRenameViewModel>();
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(registry.model<kv::BatchRenameViewModel>(), rename);
    EXPECT_EQ(rename->startNumber(), 42);
}

} // namespace
