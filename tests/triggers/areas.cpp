// The areas this binary tests: the whole game, since the scripted moment runs the real scenes, loaders,
// locomotion and effects; and the test's own instruction recorder.
#include "app/game_components.h"
#include "support/test_areas.h"
#include "triggers_fixture.h"

namespace somnia {

void registerTestAreas(ComponentRegistry& registry) {
  registerGameComponents(registry);
  testing::addTestComponent<testing::ExecuteLog>(registry, "ExecuteLog");
}

}  // namespace somnia
