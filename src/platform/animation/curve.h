#pragma once
#include <cstddef>
#include <optional>
#include <vector>

namespace somnia {

// How the stretch of curve from one key to the next is drawn.
enum class Interpolation {
  Linear,    // straight line to the next key
  Constant,  // hold this key's value until the next key's time
  Smooth,    // cubic Hermite using the keys' tangents
};

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  // Slopes in value per second for smooth stretches; worked out from the neighbours when not given.
  std::optional<float> inTangent;
  std::optional<float> outTangent;
  // Applies to the stretch that starts at this key.
  Interpolation interpolation = Interpolation::Linear;
};

// A float over time. Before the first key it holds the first value, after the last key the last value.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys are put in time order. Two keys at the same time make a jump to the later one.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  float evaluate(float time) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }
  float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  // Tangents as used by evaluate(), after filling in the missing ones.
  float inTangent(std::size_t key) const { return in_.at(key); }
  float outTangent(std::size_t key) const { return out_.at(key); }

 private:
  std::vector<Keyframe> keys_;
  std::vector<float> in_;
  std::vector<float> out_;
};

}  // namespace somnia
