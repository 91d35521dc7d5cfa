/*
 * Registers the fixture's two journal-writing components, for pointer and for drag events, under
 * their class names.
 */
#include "support/test_areas.h"
#include "ui_fixture.h"

namespace somnia::testing {
}  // namespace somnia::testing

namespace somnia::testing {
void registerUiTestComponents(ComponentRegistry& registry) {
  addTestComponent<EventLog>(registry, "EventLog");
  addTestComponent<DragLog>(registry, "DragLog");
}
}  // namespace somnia::testing
