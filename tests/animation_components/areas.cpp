// The areas this binary tests, and its own test components.
#include "platform/animation/components/animation_components.h"
#include "platform/core/core_components.h"
#include "platform/render/render_components.h"
#include "support/test_areas.h"

namespace somnia {
namespace testing {
void registerAnimationComponentTestComponents(ComponentRegistry& registry);  // animation_component_test.cpp
}  // namespace testing

void registerTestAreas(ComponentRegistry& registry) {
  registerCoreComponents(registry);
  registerAnimationComponents(registry);
  registerRenderComponents(registry);
  testing::registerAnimationComponentTestComponents(registry);
}

}  // namespace somnia
