#include "triggers/triggers_components.h"

#include "platform/core/registry.h"
#include "triggers/destroy_self.h"

namespace somnia {

void registerTriggersComponents(ComponentRegistry& registry) {
  registry.add<DestroySelf>("DestroySelf");
}

}  // namespace somnia
