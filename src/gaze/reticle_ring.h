#pragma once
// The headset reticle: a ring drawn at a fixed distance ahead of the eyes, a dot at rest, widening while the
// gaze rests on a gaze button. Pure maths, so that the gaze ray only feeds it and copies its sizes out.
#include <vector>

#include "platform/core/math.h"

namespace somnia {

// The ring's mesh: vertex pairs on the unit circle, z = 0 on the inner edge and 1 on the outer edge.
struct ReticleMesh {
  std::vector<Vec3> vertices;  // 2 * (segments + 1); the last pair repeats the first
  std::vector<int> indices;    // 6 * (segments + 1); the last six stay 0
};

inline constexpr int kMinReticleSegments = 1;
inline constexpr int kMaxReticleSegments = 10000;

// `segments` must lie in [kMinReticleSegments, kMaxReticleSegments]; the gaze ray clamps it first.
ReticleMesh buildReticleMesh(int segments);

class ReticleRing {
 public:
  static constexpr float kMinInnerAngle = 0.0f;  // degrees, the rest angles
  static constexpr float kMinOuterAngle = 0.5f;
  static constexpr float kDistanceMin = 0.45f;   // world units
  static constexpr float kDistanceMax = 10.0f;

  // Where the ring heads, and how fast (a factor per second of the remaining way).
  void growTowards(float growthAngle, float speed);  // the gaze rests on a button
  void shrinkToRest(float speed);
  // One frame: clamps the distance and angles, then moves both diameters towards their targets.
  void update(float deltaTime);

  // What the ring's material is given: diameters at the drawing distance, and the distance.
  float innerDiameter() const { return distance_ * inner_; }
  float outerDiameter() const { return distance_ * outer_; }
  float distance() const { return distance_; }
  float speed() const { return speed_; }
  float innerAngle() const { return innerAngle_; }
  float outerAngle() const { return outerAngle_; }

  // Full angle (degrees) to the diameter it covers at unit distance.
  static float diameterAtUnitDistance(float angleDegrees);

 private:
  float speed_ = 0;
  float innerAngle_ = 0;
  float outerAngle_ = 0.5f;
  float distance_ = 10;
  float inner_ = 0;  // diameters at unit distance
  float outer_ = 0;
};

}  // namespace somnia
