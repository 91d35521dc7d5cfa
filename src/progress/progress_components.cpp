#include "progress/progress_components.h"

#include "platform/core/registry.h"
#include "progress/options.h"

namespace somnia {

void registerProgressComponents(ComponentRegistry& registry) {
  registerOptionComponents(registry);
}

}  // namespace somnia
