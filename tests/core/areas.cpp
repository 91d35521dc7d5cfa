// The areas this binary tests, and its own test components.
#include "platform/core/core_components.h"
#include "support/test_areas.h"

namespace somnia {
namespace testing {
void registerLifecycleTestComponents(ComponentRegistry& registry);  // lifecycle_test.cpp
void registerRoutineMessageTestComponents(ComponentRegistry& registry);  // routine_message_test.cpp
}  // namespace testing

void registerTestAreas(ComponentRegistry& registry) {
  registerCoreComponents(registry);
  testing::registerLifecycleTestComponents(registry);
  testing::registerRoutineMessageTestComponents(registry);
}

}  // namespace somnia
