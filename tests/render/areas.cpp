// The areas this binary tests, and its own test components.
#include "platform/core/core_components.h"
#include "platform/render/render_components.h"
#include "support/test_areas.h"

namespace somnia {

void registerTestAreas(ComponentRegistry& registry) {
  registerCoreComponents(registry);
  registerRenderComponents(registry);
}

}  // namespace somnia
