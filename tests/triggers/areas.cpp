// The areas this binary tests: the whole game, as the scripted moments use gaze, locomotion, effects and the engine.
#include "app/game_components.h"
#include "support/test_areas.h"

namespace somnia {

void registerTestAreas(ComponentRegistry& registry) { registerGameComponents(registry); }

}  // namespace somnia
