#include "locomotion/comfort_vignette.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/render/camera.h"

namespace somnia {

void ComfortVignette::setEnabled(bool on) {
  enabled_ = on;
  havePosition_ = false;
  strength_ = 0;
}

float ComfortVignette::update(Engine& engine, float unscaledDelta) {
  if (Camera* camera = Camera::main(engine)) return update(camera->transform().position(), unscaledDelta);
  // No view to measure (between scenes): clear, and start afresh with the next camera.
  havePosition_ = false;
  strength_ = std::max(0.0f, strength_ - fallRate * std::max(unscaledDelta, 0.0f));
  return strength();
}

float ComfortVignette::update(Vec3 viewPosition, float unscaledDelta) {
  if (!enabled_) return 0;
  float target = 0;
  if (havePosition_ && unscaledDelta > 0) {
    const float speed = glm::length(viewPosition - last_) / unscaledDelta;
    // A jump of more than 20 m in a frame is a scene change or a teleport cut, not motion.
    if (speed * unscaledDelta < 20)
      target = fullStrength * std::clamp((speed - startSpeed) / (fullSpeed - startSpeed), 0.0f, 1.0f);
  }
  last_ = viewPosition;
  havePosition_ = true;
  const float rate = target > strength_ ? riseRate : fallRate;
  const float step = rate * std::max(unscaledDelta, 0.0f);
  strength_ = target > strength_ ? std::min(target, strength_ + step) : std::max(target, strength_ - step);
  return strength_;
}

}  // namespace somnia
