// The areas this binary tests, and its own test components.
#include "platform/core/core_components.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_components.h"
#include "support/test_areas.h"

namespace somnia {
namespace testing {
// Fills one component registry with everything the UI test binary can place on objects: the core,
// physics, render and UI components, then those that the test sources define for themselves, each
// through its own function declared here.
void registerUiTestComponents(ComponentRegistry& registry);  // test_components.cpp
void registerEventTriggerTestComponents(ComponentRegistry& registry);  // event_trigger_test.cpp
void registerEventSystemTestComponents(ComponentRegistry& registry);  // event_system_test.cpp
void registerPointerMessagesTestComponents(ComponentRegistry& registry);  // pointer_messages_test.cpp
void registerGuiTestComponents(ComponentRegistry& registry);  // gui_test.cpp
}  // namespace testing

void registerTestAreas(ComponentRegistry& registry) {
  registerCoreComponents(registry);
  registerPhysicsComponents(registry);
  registerRenderComponents(registry);
  registerUiComponents(registry);
  // The test components are registered through functions because classes such as
  // CentrePointerModule sit in unnamed namespaces, where no other source file can name them.
  testing::registerUiTestComponents(registry);
  testing::registerEventTriggerTestComponents(registry);
  testing::registerEventSystemTestComponents(registry);
  testing::registerPointerMessagesTestComponents(registry);
  testing::registerGuiTestComponents(registry);
}

}  // namespace somnia
