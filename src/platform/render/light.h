#pragma once
// Lights: point, spot and directional, with colour, intensity and range. Which lights are drawn per pixel
// on an object follows the quality settings' pixel light count and each light's render mode.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace somnia {

template <class T>
class TypeBuilder;

class RenderModule;

class Light : public Component {
 public:
  enum class Type { Spot, Directional, Point };
  // Auto: per pixel when among the brightest for an object; Important: always per pixel;
  // NotImportant: never per pixel.
  enum class RenderMode { Auto, Important, NotImportant };

  Type type = Type::Point;  // "lightType" in scene files, where "type" names the component
  Color color = Color::white();
  float intensity = 1.0f;
  float range = 10.0f;      // point and spot lights
  float spotAngle = 30.0f;  // full cone angle in degrees, spot lights
  RenderMode renderMode = RenderMode::Auto;

  // How strongly this light reaches `point` (intensity, fading to 0 at the range; directional lights do
  // not fade). Used to choose the per-pixel lights.
  float strengthAt(const Vec3& point) const;

  void onEnable() override;
  void onDisable() override;
  static void describe(TypeBuilder<Light>& t);

 private:
  RenderModule* module_ = nullptr;
};

}  // namespace somnia
