#pragma once
// A character controller: an upright capsule that moves its object by sweeps, sliding along walls,
// climbing steps and slopes, with no rigid body. It is a collider: triggers see it, ray casts hit it.
//
//   components:
//     - type: CharacterController
//       height: 1.8
//       center: [0, 0.9, 0]
#include <cstdint>

#include "platform/physics/components/collider.h"

namespace somnia {

class CharacterController : public Collider {
 public:
  enum Flags : std::uint32_t {
    kNone = physics::kCollidedNone,
    kSides = physics::kCollidedSides,
    kAbove = physics::kCollidedAbove,
    kBelow = physics::kCollidedBelow,
  };

  float height = 2.0f;     // end to end, scaled by the object's y scale
  float radius = 0.5f;     // scaled by the larger of its x and z scale
  Vec3 center{0.0f};       // capsule centre from the object's position, in world axes, scaled
  float stepOffset = 0.3f;
  float slopeLimit = 45.0f;  // degrees
  float skinWidth = 0.08f;

  // Moves horizontally at `velocity` (its vertical part is discarded) for the frame's scaled delta,
  // falling under gravity while not grounded. Returns whether it is grounded afterwards. A disabled
  // controller does not move and returns false.
  bool simpleMove(Vec3 velocity);
  // Moves by exactly `motion`, without gravity. Returns Flags of what it met.
  std::uint32_t move(Vec3 motion);
  bool isGrounded() const;
  std::uint32_t collisionFlags() const;
  Vec3 velocity() const;  // of the last simpleMove, per second

  Bounds bounds() const override;

  static void describe(TypeBuilder<CharacterController>& t) {
    t.field("height", &CharacterController::height)
        .field("radius", &CharacterController::radius)
        .field("center", &CharacterController::center)
        .field("stepOffset", &CharacterController::stepOffset)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("skinWidth", &CharacterController::skinWidth);
  }

 private:
  struct Shape {
    float height, radius;
    Vec3 center;
    float stepOffset, slopeLimit, skinWidth;
    Vec3 scale;
    friend bool operator==(const Shape&, const Shape&) = default;
  };
  Shape shapeNow(Vec3 scale) const;
  physics::ControllerDesc descOf(const Shape& s) const;
  physics::PhysicsWorld* world() const;

  void enterWorld(PhysicsModule& m) override;
  void leaveWorld(PhysicsModule& m) override;
  void syncWorld(PhysicsModule& m, bool reattach) override;
  void forgetWorld() override;
  physics::ColliderId worldId() const override { return capsule_; }
  bool currentShape(physics::ColliderShape&) const override { return false; }
  bool shapeChanged() const override { return !(shapeNow(objectPose().scale) == built_); }
  void rememberShape() override { built_ = shapeNow(objectPose().scale); }
  bool canBelongToBody() const override { return false; }
  void placeObject(physics::PhysicsWorld& w);

  physics::ControllerId controller_{};
  physics::ColliderId capsule_{};
  Shape built_{};
  Vec3 position_{0.0f};  // where the transform stood after the controller last placed or followed it
  int controllerLayer_ = 0;
};

}  // namespace somnia
