#include "app/game_components.h"

#include "effects/effects_components.h"
#include "platform/core/registry.h"

namespace somnia {

void registerGameComponents(ComponentRegistry& registry) {
  // Areas that still register from static initialisers are linked whole into the executables; the areas
  // listed here register explicitly, in this order.
  registerEffectsComponents(registry);
}

}  // namespace somnia
