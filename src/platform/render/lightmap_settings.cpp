/*
 * Pairs colour and direction textures by index when the component wakes, then hands the set and
 * its mode to the render module, or does nothing without one.
 */
#include "platform/render/lightmap_settings.h"

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace somnia {

void LightmapSettings::awake() {
  RenderModule* m = engine().module<RenderModule>();
  if (!m) return;
  std::vector<LightmapData> set(lightmaps.size());
  for (size_t i = 0; i < lightmaps.size(); ++i) {
    set[i].color = lightmaps[i];
    // With 3 colour maps and 1 direction map, entries 1 and 2 keep the default direction; surplus
    // direction maps are ignored.
    if (i < directionalLightmaps.size()) set[i].direction = directionalLightmaps[i];
  }
  m->setLightmaps(std::move(set));
  m->setLightmapsMode(mode);
}

void LightmapSettings::describe(TypeBuilder<LightmapSettings>& t) {
  t.field("lightmaps", &LightmapSettings::lightmaps)
      .field("directionalLightmaps", &LightmapSettings::directionalLightmaps)
      .enumField("mode", &LightmapSettings::mode,
                 {{"NonDirectional", LightmapsMode::NonDirectional}, {"CombinedDirectional", LightmapsMode::CombinedDirectional}});
}


}  // namespace somnia
