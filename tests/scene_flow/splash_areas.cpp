// The areas this binary tests, and its own test components.
#include "platform/animation/components/animation_components.h"
#include "platform/audio/components/audio_components.h"
#include "platform/core/core_components.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_components.h"
#include "scene_flow/scene_flow_components.h"
#include "scene_flow/splash_components.h"
#include "support/test_areas.h"

namespace somnia {
namespace testing {
// Declared by hand here; the signature and the namespace must match the definition or the program
// does not link.
void registerSplashTestComponents(ComponentRegistry& registry);  // splash_test.cpp
}  // namespace testing

// Fills one registry with the platform components, the scene flow and splash components, and the
// test's own. Scene text names components by type, so an area left out here makes its types
// unknown to the splash scenes.
void registerTestAreas(ComponentRegistry& registry) {
  registerCoreComponents(registry);
  registerPhysicsComponents(registry);
  registerAudioComponents(registry);
  registerAnimationComponents(registry);
  registerRenderComponents(registry);
  registerUiComponents(registry);
  registerSceneFlowComponents(registry);
  registerSplashComponents(registry);
  testing::registerSplashTestComponents(registry);
}

}  // namespace somnia
