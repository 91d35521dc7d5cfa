// The areas this binary tests, and its own test components.
#include "platform/core/core_components.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_components.h"
#include "progress/progress_components.h"
#include "scene_flow/scene_flow_components.h"
#include "support/test_areas.h"

namespace somnia {

// Scenes in these tests mix component types from several areas, such as TextMesh, BoxCollider and
// CountdownTimer, so the one registry receives all six sets before a scene names any of them.
void registerTestAreas(ComponentRegistry& registry) {
  registerCoreComponents(registry);
  registerPhysicsComponents(registry);
  registerRenderComponents(registry);
  registerUiComponents(registry);
  registerSceneFlowComponents(registry);
  registerProgressComponents(registry);
}

}  // namespace somnia
