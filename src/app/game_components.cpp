#include "app/game_components.h"

#include "effects/effects_components.h"
#include "gaze/gaze_components.h"
#include "locomotion/locomotion_components.h"
#include "platform/core/registry.h"
#include "scene_flow/scene_flow_components.h"
#include "triggers/triggers_components.h"

namespace somnia {

void registerGameComponents(ComponentRegistry& registry) {
  // Areas that still register from static initialisers are linked whole into the executables; the areas
  // listed here register explicitly, in this order.
  registerSceneFlowComponents(registry);
  registerGazeComponents(registry);
  registerLocomotionComponents(registry);
  registerTriggersComponents(registry);
  registerEffectsComponents(registry);
}

}  // namespace somnia
