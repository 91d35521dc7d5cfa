#pragma once
// The walkers: components on the player's body that move its character controller along the view.
//
//   VRAutowalk          "Fire1" toggles walking on each press
//   VRAutowalk2         walks while "Fire1" is held (so do VRLookWalk2 and VRLookWalk2_speed: separate types
//   VRLookWalk2         so that switches can address one of two walkers with different speeds)
//   VRLookWalk2_speed
//   VRLookWalk          walks while the view is pitched down by at least `toggleAngle` (and less than 90)
//   VRBluetoothController  walks with the "Horizontal" and "Vertical" axes (a gamepad's stick)
//
// The velocity is the camera's axis times `speed`, handed to the controller's simple move, which drops its
// vertical part and adds gravity: the ground speed is `speed` times the cosine of the pitch. A walker that
// does not move (button up, toggle off, disabled) leaves the body where it is, gravity included.
#include "platform/core/registry.h"

namespace somnia {

class CharacterController;

enum class WalkTrigger { Toggle, Held, LookDown };

class Walker : public Component {
 public:
  explicit Walker(WalkTrigger trigger) : trigger_(trigger) {}

  float speed = 3;        // world units per second
  float toggleAngle = 30; // VRLookWalk: smallest downward pitch that walks, degrees

  bool moveForward() const { return moveForward_; }
  WalkTrigger trigger() const { return trigger_; }

  void start() override;
  void update() override;

  static void describe(TypeBuilder<Walker>& t) { t.field("speed", &Walker::speed); }

 protected:
  void walkAlong(const Vec3& localDirection);
  Ref<CharacterController> myCC;
  ObjectRef vrCamera;  // the main camera's object

 private:
  WalkTrigger trigger_;
  bool moveForward_ = false;
};

// VRLookWalk: the walker with its angle.
class LookWalker : public Walker {
 public:
  LookWalker() : Walker(WalkTrigger::LookDown) {}
  static void describe(TypeBuilder<LookWalker>& t) {
    t.field("speed", &LookWalker::speed).field("toggleAngle", &LookWalker::toggleAngle);
  }
};

// VRBluetoothController: the stick's vector (Horizontal, 0, Vertical), not normalised, in the camera's axes.
class GamepadWalker : public Walker {
 public:
  GamepadWalker() : Walker(WalkTrigger::Held) {}
  void update() override;
  static void describe(TypeBuilder<GamepadWalker>& t) { t.field("speed", &GamepadWalker::speed); }
};

}  // namespace somnia
