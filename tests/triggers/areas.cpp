// The areas this binary tests: the whole game, as scripted moments use physics, gaze, audio and the effects.
#include "app/game_components.h"
#include "support/test_areas.h"

namespace somnia {

void registerTestAreas(ComponentRegistry& registry) { registerGameComponents(registry); }

}  // namespace somnia
