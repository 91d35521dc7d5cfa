#pragma once
#include "platform/core/registry.h"

namespace somnia {

// Registers the walkers, walking in place, turning by head, waypoints and walkable surfaces, the gamepad
// walker, the demonstration controller components and the movement switches. Idempotent.
void registerLocomotionComponents(ComponentRegistry& registry);

}  // namespace somnia
