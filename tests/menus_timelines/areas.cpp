// The areas this binary tests, and its own test components.
#include "app/game_components.h"
#include "support/test_areas.h"

namespace somnia {

void registerTestAreas(ComponentRegistry& registry) {
  registerGameComponents(registry);
}

}  // namespace somnia
