/*
 * Builds the reticle's ring mesh and eases its inner and outer diameters. growTowards() and
 * shrinkToRest() only store target angles and a speed; update() turns the angles into diameters
 * and moves towards them.
 */
#include "gaze/reticle_ring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace somnia {

ReticleMesh buildReticleMesh(int segments) {
  ReticleMesh m;
  const size_t pairs = static_cast<size_t>(segments) + 1;
  m.vertices.reserve(2 * pairs);
  for (int i = 0; i <= segments; ++i) {
    const float a = static_cast<float>(i) / static_cast<float>(segments) * 2.0f * std::numbers::pi_v<float>;
    m.vertices.push_back({std::sin(a), std::cos(a), 0.0f});
    m.vertices.push_back({std::sin(a), std::cos(a), 1.0f});
  }
  // Two triangles per segment: segment 0 uses 1, 0, 2 and 1, 2, 3. The repeated last vertex pair
  // lets the final segment use 2 * i + 3 without wrapping round.
  m.indices.assign(6 * pairs, 0);
  for (int i = 0; i < segments; ++i) {
    int* t = &m.indices[6 * static_cast<size_t>(i)];
    t[0] = 2 * i + 1, t[1] = 2 * i, t[2] = 2 * i + 2;
    t[3] = 2 * i + 1, t[4] = 2 * i + 2, t[5] = 2 * i + 3;
  }
  return m;
}

void ReticleRing::growTowards(float growthAngle, float speed) {
  speed_ = speed;
  innerAngle_ = kMinInnerAngle + growthAngle;
  outerAngle_ = kMinOuterAngle + growthAngle;
}

void ReticleRing::shrinkToRest(float speed) {
  speed_ = speed;
  innerAngle_ = kMinInnerAngle;
  outerAngle_ = kMinOuterAngle;
}

float ReticleRing::diameterAtUnitDistance(float angleDegrees) {
  // The factor is pi / 180; half the angle spans half the diameter.
  return 2.0f * std::tan(angleDegrees * 0.017453292f / 2.0f);
}

void ReticleRing::update(float deltaTime) {
  distance_ = std::clamp(distance_, kDistanceMin, kDistanceMax);
  if (!(innerAngle_ >= kMinInnerAngle)) innerAngle_ = kMinInnerAngle;
  if (!(outerAngle_ >= kMinOuterAngle)) outerAngle_ = kMinOuterAngle;
  // Written so that a NaN factor (an instant speed in a frozen frame) moves nothing rather than poisoning
  // the ring for good.
  float t = deltaTime * speed_;
  // The cap stops overshoot: speed 8 over 0.25 s would be 2, and 1 lands exactly on the target.
  t = t > 0 ? std::min(t, 1.0f) : 0.0f;
  inner_ += (diameterAtUnitDistance(innerAngle_) - inner_) * t;
  outer_ += (diameterAtUnitDistance(outerAngle_) - outer_) * t;
}

}  // namespace somnia
