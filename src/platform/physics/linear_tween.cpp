/*
 * Moves a point linearly between two positions, with elapsed time as its only progress.
 */
#include "platform/physics/linear_tween.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_types.h"

namespace somnia::physics {

glm::vec3 LinearTween::advance(float dt) {
  if (!std::isfinite(dt) || dt < 0.0f) throw PhysicsError("tween time step must be finite and not negative");
  if (std::isnan(duration)) throw PhysicsError("tween duration is not a number");
  // Elapsed time stops at the duration: 1.5 plus a step of 1 in a 2 second tween gives 2.
  elapsed = std::min(elapsed + dt, std::max(duration, 0.0f));
  return position();
}

glm::vec3 LinearTween::position() const {
  // Returns the target exactly, and keeps a zero duration out of the division below.
  if (done()) return to;
  return glm::mix(from, to, std::clamp(elapsed / duration, 0.0f, 1.0f));
}

bool LinearTween::done() const { return !(duration > 0.0f) || elapsed >= duration; }

}  // namespace somnia::physics
