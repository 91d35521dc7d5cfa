// The areas this binary tests: the whole game, as the scripted moments use locomotion, gaze, effects and the engine's parts.
#include "app/game_components.h"
#include "support/test_areas.h"

namespace somnia {

void registerTestAreas(ComponentRegistry& registry) { registerGameComponents(registry); }

}  // namespace somnia
