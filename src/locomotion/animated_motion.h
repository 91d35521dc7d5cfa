#pragma once
// The motion an animator state gives the body, since the engine's clips carry no root motion: the player's
// animator states animate `forwardSpeed` and `turnSpeed` (as "AnimatedMotion.forwardSpeed" and
// "AnimatedMotion.turnSpeed"), and this component moves its object by them every frame: along its own
// forward axis through its character controller (when enabled), else its rigid body, else its transform;
// and about the vertical axis.
#include "platform/core/registry.h"

namespace somnia {

class AnimatedMotion : public Component {
 public:
  float forwardSpeed = 0;  // world units per second
  float turnSpeed = 0;     // degrees per second, positive to the right

  void update() override;

  static void describe(TypeBuilder<AnimatedMotion>& t) {
    t.field("forwardSpeed", &AnimatedMotion::forwardSpeed).field("turnSpeed", &AnimatedMotion::turnSpeed);
  }
};

}  // namespace somnia
