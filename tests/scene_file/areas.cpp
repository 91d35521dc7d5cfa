// The areas this binary tests, and its own test components.
#include "platform/core/core_components.h"
#include "support/test_areas.h"

namespace somnia {
namespace testing {
void registerSceneFileTestComponents(ComponentRegistry& registry);  // scene_file_test.cpp
void registerBackgroundLoadTestComponents(ComponentRegistry& registry);  // background_load_test.cpp
}  // namespace testing

void registerTestAreas(ComponentRegistry& registry) {
  registerCoreComponents(registry);
  testing::registerSceneFileTestComponents(registry);
  testing::registerBackgroundLoadTestComponents(registry);
}

}  // namespace somnia
