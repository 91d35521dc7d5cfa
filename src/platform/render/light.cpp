/*
 * Registers each light with the render module while it is enabled and scores its brightness at a
 * given point. The module found on enable is kept, so disabling removes the light from that same
 * one.
 */
#include "platform/render/light.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/render/render_module.h"

namespace somnia {

float Light::strengthAt(const Vec3& point) const {
  float luminance = (0.3f * color.r + 0.59f * color.g + 0.11f * color.b) * intensity;
  if (type == Type::Directional) return luminance;
  // Leaving here also keeps a zero range out of the division below.
  if (range <= 0) return 0;
  float d = glm::length(point - transform().position());
  // With range 10 and distance 5, fade is 0.5 and a quarter of the luminance remains; beyond the
  // range the clamp holds it at 0.
  float fade = std::clamp(1.0f - d / range, 0.0f, 1.0f);
  return luminance * fade * fade;
}

void Light::onEnable() {
  module_ = engine().module<RenderModule>();
  if (module_) module_->add(*this);
}

void Light::onDisable() {
  if (module_) module_->remove(*this);
}

void Light::describe(TypeBuilder<Light>& t) {
  t.enumField("lightType", &Light::type, {{"Spot", Type::Spot}, {"Directional", Type::Directional}, {"Point", Type::Point}})
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle)
      .enumField("renderMode", &Light::renderMode,
                 {{"Auto", RenderMode::Auto}, {"Important", RenderMode::Important}, {"NotImportant", RenderMode::NotImportant}});
}


}  // namespace somnia
