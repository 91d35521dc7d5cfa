// The areas this binary tests, and its own test components.
#include "app/game_components.h"
#include "support/test_areas.h"

namespace somnia {
namespace testing {
void registerHeadlessTestComponents(ComponentRegistry& registry);  // headless_test.cpp
}  // namespace testing

void registerTestAreas(ComponentRegistry& registry) {
  registerGameComponents(registry);
  testing::registerHeadlessTestComponents(registry);
}

}  // namespace somnia
