// The areas this binary tests: the whole game, as scripted moments drive effects, locomotion and gaze.
#include "app/game_components.h"
#include "support/test_areas.h"

namespace somnia {

void registerTestAreas(ComponentRegistry& registry) { registerGameComponents(registry); }

}  // namespace somnia
