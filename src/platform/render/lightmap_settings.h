#pragma once
// The scene's baked light maps, given in the scene file: when this component wakes, its textures become
// the render module's light-map set (renderers pick an entry by their lightmapIndex).
#include "platform/core/component.h"
#include "platform/core/field_kinds.h"
#include "platform/render/render_module.h"
#include "platform/render/texture.h"

namespace somnia {

template <class T>
class TypeBuilder;

class LightmapSettings : public Component {
 public:
  List<Asset<Texture2D>> lightmaps;            // the light colour maps, by index
  List<Asset<Texture2D>> directionalLightmaps;  // optional direction maps, same indices
  LightmapsMode mode = LightmapsMode::NonDirectional;

  void awake() override;
  static void describe(TypeBuilder<LightmapSettings>& t);
};

}  // namespace somnia
