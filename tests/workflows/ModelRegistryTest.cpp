// SPDX-License-Identifier: MIT
#include "workflows/ModelRegistry.h"

#include <gtest/gtest.h>

namespace {
// Two empty QObject types serve only as distinct registry keys; OtherModel never gets a factory
// registered.
class FakeModel : public QObject {};
class OtherModel : public QObject {};
} // namespace

TEST(ModelRegistry, CreatesEachModelOnceOnFirstUse) {
    int made = 0;
    kv::ModelRegistry registry;
    registry.registerFactory<FakeModel>([&] {
        ++made;
        return std::make_unique<FakeModel>();
    });
    // Registering alone must not run the factory; the counter stays zero until model<FakeModel>()
    // is first asked for.
    EXPECT_EQ(made, 0);
    FakeModel* first = registry.model<FakeModel>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(registry.model<FakeModel>(), first);
    EXPECT_EQ(made, 1);
    // A type with no registered factory yields nullptr rather than a newly made object.
    EXPECT_EQ(registry.model<OtherModel>(), nullptr);
}
