/*
 * Rejects vectors and rotations holding NaN or infinity by throwing PhysicsError, with the
 * caller's label at the start of the message, and scales accepted rotations to unit length.
 */
#include "platform/physics/checks.h"

#include <cmath>
#include <string>

namespace somnia::physics {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(glm::quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

void checkVector(glm::vec3 v, const char* what) {
  if (!finite(v)) throw PhysicsError(std::string(what) + " is not finite");
}

glm::quat checkedRotation(glm::quat q, const char* what) {
  if (!finite(q)) throw PhysicsError(std::string(what) + ": rotation is not finite");
  float length = glm::length(q);
  // Tested before the division, which would turn a zero quaternion into NaNs.
  if (length < 1e-6f) throw PhysicsError(std::string(what) + ": rotation is a zero quaternion");
  return q / length;
}

}  // namespace somnia::physics
