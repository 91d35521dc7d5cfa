// The areas this binary tests: the whole game, as the locomotion scene and the chapter rig use gaze, triggers and the engine's parts.
#include "app/game_components.h"
#include "support/test_areas.h"

namespace somnia {

void registerTestAreas(ComponentRegistry& registry) { registerGameComponents(registry); }

}  // namespace somnia
