// The areas this binary tests, and its own test components.
#include "gaze/gaze_components.h"
#include "platform/animation/components/animation_components.h"
#include "platform/core/core_components.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_components.h"
#include "support/test_areas.h"
#include "triggers/triggers_components.h"

namespace somnia {
namespace testing {
// Registers the component types this binary's tests use, the platform and game areas first and the
// tests' own components after them. Test components can sit in an unnamed namespace, as in
// camera_raycast_test.cpp, so their source file exports a registering function, which is declared
// here by hand.
void registerGazeButtonTestComponents(ComponentRegistry& registry);  // gaze_button_test.cpp
void registerCameraRaycastTestComponents(ComponentRegistry& registry);  // camera_raycast_test.cpp
void registerControlRelaysTestComponents(ComponentRegistry& registry);  // control_relays_test.cpp
void registerGazeInputModuleTestComponents(ComponentRegistry& registry);  // gaze_input_module_test.cpp
}  // namespace testing

// A new test file with components needs a declaration above and a call here; without the call its
// types stay unregistered.
void registerTestAreas(ComponentRegistry& registry) {
  registerCoreComponents(registry);
  registerPhysicsComponents(registry);
  registerAnimationComponents(registry);
  registerRenderComponents(registry);
  registerUiComponents(registry);
  registerGazeComponents(registry);
  registerTriggersComponents(registry);
  testing::registerGazeButtonTestComponents(registry);
  testing::registerCameraRaycastTestComponents(registry);
  testing::registerControlRelaysTestComponents(registry);
  testing::registerGazeInputModuleTestComponents(registry);
}

}  // namespace somnia
