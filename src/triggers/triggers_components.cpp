/*
 * Gathers the scripted-event registrations behind one call, so that a caller needs just the
 * registry.
 */
#include "triggers/triggers_components.h"

#include "platform/core/registry.h"
#include "triggers/actions.h"
#include "triggers/destroy_self.h"
#include "triggers/effect_switches.h"
#include "triggers/instructions.h"
#include "triggers/receivers.h"
#include "triggers/time_scale.h"
#include "triggers/timers.h"

namespace somnia {

void registerTriggersComponents(ComponentRegistry& registry) {
  registry.add<DestroySelf>("DestroySelf");
  registerInstructions(registry);
  registerActions(registry);
  registerTimers(registry);
  registerReceivers(registry);
  // The factories keep references into these rows, so effectSwitchRows() must hand out storage
  // that outlives the registry.
  registerSwitchFamily(registry, effectSwitchRows());
  registerTimeScale(registry);
}

}  // namespace somnia
