/*
 * Enters the effect components in the registry, each under a string name. Most are added by type
 * alone, while two families are built from tables of rows, so that one class serves several names
 * with different settings. The loader for light map data is registered in the same pass.
 */
#include "effects/effects_components.h"

#include "effects/auto_writer.h"
#include "effects/camera_shake.h"
#include "effects/light_effects.h"
#include "effects/presentation.h"
#include "effects/sound_sequences.h"

namespace somnia {

void registerEffectsComponents(ComponentRegistry& registry) {
  registry.add<Vibration>("Vibration");
  registry.add<shake>("shake");
  registry.add<shake2>("shake2");

  registry.add<LightFlickerPulse>("LightFlickerPulse");
  registry.add<lerpedLight>("lerpedLight");
  registry.add<distortedLight>("distortedLight");
  registry.add<LightTilt>("LightTilt");
  // The factory hands each new component its table row: "pixel_light0" gets a budget of 0 pixel
  // lights, "pixel_light1" a budget of 1.
  registry.addFamily<PixelLightBudget>(PixelLightBudget::kRows,
                                       [](const PixelLightBudget::Row& row) { return std::make_unique<PixelLightBudget>(row); });
  registry.add<fanRotate>("fanRotate");

  registry.add<AutoWriter>("AutoWriter");

  registry.addFamily<MaterialFade>(MaterialFade::kRows, [](const MaterialFade::Row& row) { return std::make_unique<MaterialFade>(row); });
  registry.add<UIFade>("UIFade");
  registry.add<anti_aliase_stop>("anti_aliase_stop");
  registry.add<animSpeed>("animSpeed");
  registry.add<SwayWeapon>("SwayWeapon");
  registry.add<StereoPanorama>("StereoPanorama");
  registry.add<LightMapData>("LightMapData");
  registry.add<LightmappingManager>("LightmappingManager");
  registerLightMapDataLoader();

  registry.add<HauntedVentriloquistSound>("HauntedVentriloquistSound");
  registry.add<SetupMicrophone>("SetupMicrophone");
  registry.add<AmbsionicsFilter>("AmbsionicsFilter");
}

}  // namespace somnia
