// The areas this binary tests: the whole game, as the showcase scene uses gaze buttons and the engine's parts.
#include "app/game_components.h"
#include "support/test_areas.h"

namespace somnia {

void registerTestAreas(ComponentRegistry& registry) { registerGameComponents(registry); }

}  // namespace somnia
