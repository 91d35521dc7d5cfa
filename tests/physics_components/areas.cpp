// The areas this binary tests, and its own test components.
#include "platform/core/core_components.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/render_components.h"
#include "support/test_areas.h"

namespace somnia {
namespace testing {
void registerEventsTestComponents(ComponentRegistry& registry);  // events_test.cpp
void registerCollidersTestComponents(ComponentRegistry& registry);  // colliders_test.cpp
void registerControllerTestComponents(ComponentRegistry& registry);  // controller_test.cpp
}  // namespace testing

void registerTestAreas(ComponentRegistry& registry) {
  registerCoreComponents(registry);
  registerPhysicsComponents(registry);
  registerRenderComponents(registry);
  testing::registerEventsTestComponents(registry);
  testing::registerCollidersTestComponents(registry);
  testing::registerControllerTestComponents(registry);
}

}  // namespace somnia
