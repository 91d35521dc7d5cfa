#include "effects/effects_components.h"

#include "effects/camera_shake.h"

namespace somnia {

void registerEffectsComponents(ComponentRegistry& registry) {
  registry.add<Vibration>("Vibration");
  registry.add<shake>("shake");
  registry.add<shake2>("shake2");
}

}  // namespace somnia
