#pragma once

#include <glm/glm.hpp>

namespace somnia::physics {

// Moves a point in a straight line from `from` to `to` over `duration` seconds of the caller's
// (scaled) time. A duration of zero or less arrives at once.
struct LinearTween {
  glm::vec3 from{0.0f};
  glm::vec3 to{0.0f};
  float duration = 0.0f;
  float elapsed = 0.0f;

  // Adds dt (not negative) and returns the position reached. Throws PhysicsError on a negative or
  // non-finite dt, or a non-finite duration.
  glm::vec3 advance(float dt);
  glm::vec3 position() const;
  bool done() const;
};

}  // namespace somnia::physics
