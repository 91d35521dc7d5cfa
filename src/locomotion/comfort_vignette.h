#pragma once
// The comfort vignette's strength: how much to darken the edge of the view while the player's body carries
// the view (walking, travelling to a waypoint, walking on a navigation path), which makes many headset users
// sick when their own body stands still. Turning the head does not count: only the view's motion through the
// world. The window draws it; this measures it, frame by frame.
#include "platform/core/math.h"

namespace somnia {

class Engine;

class ComfortVignette {
 public:
  float fullStrength = 0.75f;  // the darkness at the edge while moving at `fullSpeed` or more, 0..1
  float startSpeed = 0.2f;     // metres per second below which the view is left alone
  float fullSpeed = 1.2f;
  float riseRate = 4.0f;       // strength per second while speeding up
  float fallRate = 1.5f;       // and while slowing down

  // Measures the main camera's motion since the last call; returns the strength to draw (0 when off).
  float update(Engine& engine, float unscaledDelta);
  // The same from a position directly (the camera's world position).
  float update(Vec3 viewPosition, float unscaledDelta);

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  float strength() const { return enabled_ ? strength_ : 0.0f; }

 private:
  bool enabled_ = false;
  bool havePosition_ = false;
  Vec3 last_{0.0f};
  float strength_ = 0;
};

}  // namespace somnia
