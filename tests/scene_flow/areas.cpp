// The areas this binary tests, and its own test components.
#include "platform/core/core_components.h"
#include "scene_flow/scene_flow_components.h"
#include "support/test_areas.h"

namespace somnia {
namespace testing {
void registerSceneLoadersTestComponents(ComponentRegistry& registry);  // scene_loaders_test.cpp
}  // namespace testing

void registerTestAreas(ComponentRegistry& registry) {
  registerCoreComponents(registry);
  registerSceneFlowComponents(registry);
  testing::registerSceneLoadersTestComponents(registry);
}

}  // namespace somnia
