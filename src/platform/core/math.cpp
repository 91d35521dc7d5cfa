#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace somnia {

Color lerp(const Color& a, const Color& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quat angleAxis(float degrees, const Vec3& axisVector) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axisVector));
}

Quat quatFromEuler(const Vec3& d) {
  return angleAxis(d.y, axis::up) * angleAxis(d.x, axis::right) * angleAxis(d.z, axis::forward);
}

float wrapDegrees360(float degrees) {
  float w = std::fmod(degrees, 360.0f);
  if (w < 0) w += 360.0f;
  if (w >= 360.0f) w -= 360.0f;  // fmod of a tiny negative can round up to 360
  return w == 0.0f ? 0.0f : w;    // no negative zero
}

float deltaAngle(float a, float b) {
  float d = wrapDegrees360(b - a);
  return d > 180.0f ? d - 360.0f : d;
}

Vec3 eulerFromQuat(const Quat& qIn) {
  // R = Ry(yaw) * Rx(pitch) * Rz(roll). The matrix's third column is forward, second is up.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m[col][row]; forward = m[2], up = m[1], right = m[0]
  const float sinPitch = std::clamp(-m[2][1], -1.0f, 1.0f);
  float pitch = std::asin(sinPitch);
  float yaw, roll;
  if (std::abs(sinPitch) < 0.9999f) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold roll into yaw.
    roll = 0.0f;
    yaw = std::atan2(-m[0][2], m[0][0]);
  }
  return {wrapDegrees360(glm::degrees(pitch)), wrapDegrees360(glm::degrees(yaw)), wrapDegrees360(glm::degrees(roll))};
}

Quat lookRotation(const Vec3& forward, const Vec3& upHint) {
  Vec3 f = glm::length(forward) > 1e-6f ? glm::normalize(forward) : axis::forward;
  Vec3 r = glm::cross(upHint, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.99f ? axis::up : axis::right, f);
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace somnia
