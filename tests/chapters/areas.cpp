// The areas this binary tests: the whole game, as the chapters use every area.
#include "app/game_components.h"
#include "support/test_areas.h"

namespace somnia {

void registerTestAreas(ComponentRegistry& registry) { registerGameComponents(registry); }

}  // namespace somnia
