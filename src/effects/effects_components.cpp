#include "effects/effects_components.h"

#include "effects/auto_writer.h"
#include "effects/camera_shake.h"
#include "effects/light_effects.h"

namespace somnia {

void registerEffectsComponents(ComponentRegistry& registry) {
  registry.add<Vibration>("Vibration");
  registry.add<shake>("shake");
  registry.add<shake2>("shake2");

  registry.add<LightFlickerPulse>("LightFlickerPulse");
  registry.add<lerpedLight>("lerpedLight");
  registry.add<distortedLight>("distortedLight");
  registry.add<LightTilt>("LightTilt");
  registry.addFamily<PixelLightBudget>(PixelLightBudget::kRows,
                                       [](const PixelLightBudget::Row& row) { return std::make_unique<PixelLightBudget>(row); });
  registry.add<fanRotate>("fanRotate");

  registry.add<AutoWriter>("AutoWriter");
}

}  // namespace somnia
