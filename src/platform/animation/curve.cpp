/*
 * Evaluates a value over time from keyframes. The constructor sorts the keys and settles an in and
 * out tangent for each, so evaluate only has to find the stretch around the time and blend its two
 * keys. Outside the keys the first or last value holds, and an empty curve gives 0.
 */
#include "platform/animation/curve.h"

#include <algorithm>
#include <cmath>

namespace somnia {
namespace {

float slopeBetween(const Keyframe& a, const Keyframe& b) {
  const float span = b.time - a.time;
  return span > 0.0f ? (b.value - a.value) / span : 0.0f;
}

// Catmull-Rom style slope, made level at the ends and at peaks and troughs, and limited so that a
// stretch between two keys never leaves the range of those keys (monotone cubic interpolation).
float autoTangent(const std::vector<Keyframe>& keys, std::size_t i) {
  if (i == 0 || i + 1 >= keys.size()) return 0.0f;
  const float before = slopeBetween(keys[i - 1], keys[i]);
  const float after = slopeBetween(keys[i], keys[i + 1]);
  if (before * after <= 0.0f) return 0.0f;
  const float slope = slopeBetween(keys[i - 1], keys[i + 1]);
  // For slopes of 1 before and 10 after over equal spans, the slope across is 5.5 and the limit 3,
  // so 3 is used.
  const float limit = 3.0f * std::min(std::abs(before), std::abs(after));
  return std::clamp(slope, -limit, limit);
}

float hermite(float v0, float m0, float v1, float m1, float s) {
  const float s2 = s * s;
  const float s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * v0 + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * v1 + (s3 - s2) * m1;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Stable, so keys that share a time keep their given order and can form a step.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  in_.resize(keys_.size());
  out_.resize(keys_.size());
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const float automatic = autoTangent(keys_, i);
    in_[i] = keys_[i].inTangent.value_or(automatic);
    out_[i] = keys_[i].outTangent.value_or(automatic);
  }
}

float AnimationCurve::evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (!(time > keys_.front().time)) return keys_.front().value;  // also catches NaN
  if (time >= keys_.back().time) return keys_.back().value;

  const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                     [](float t, const Keyframe& key) { return t < key.time; });
  // The range tests above leave a key on both sides, so i and i + 1 are valid. For key times 0, 1,
  // 1, 2 and time 1, i is 2, the later twin.
  const std::size_t i = static_cast<std::size_t>(next - keys_.begin()) - 1;
  const Keyframe& a = keys_[i];
  const Keyframe& b = keys_[i + 1];
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  const float s = (time - a.time) / span;
  switch (a.interpolation) {
    case Interpolation::Constant:
      return a.value;
    case Interpolation::Smooth:
      // Tangents are per unit of time but hermite takes them per unit of s: a slope of 2 over a
      // span of 0.5 becomes 1.
      return hermite(a.value, out_[i] * span, b.value, in_[i + 1] * span, s);
    case Interpolation::Linear:
      break;
  }
  return a.value + (b.value - a.value) * s;
}

}  // namespace somnia
