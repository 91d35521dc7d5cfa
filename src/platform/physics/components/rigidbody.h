#pragma once
// A rigid body: its object moves under gravity and contacts, or, when kinematic, where it is moved.
// Colliders on the object and on its children (down to the next Rigidbody) move with it.
//
//   components:
//     - type: Rigidbody
//       mass: 2
//       useGravity: false
#include "platform/core/registry.h"
#include "platform/physics/components/world_pose.h"
#include "platform/physics/physics_world.h"

namespace somnia {

class PhysicsModule;

class Rigidbody : public Component {
 public:
  float mass = 1.0f;  // positive; shared between its solid colliders by volume
  float drag = 0.0f;  // linear damping per second (0: none)
  bool useGravity = true;
  bool isKinematic = false;  // moved by its transform or movePosition, not by forces

  // Velocities of the last step; setting them takes effect at once (dynamic bodies only).
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second
  void setAngularVelocity(Vec3 v);

  // Applied at the next physics step: a kinematic body moves there pushing what it meets, a dynamic
  // body is placed there keeping its velocity.
  void movePosition(Vec3 position);
  void moveRotation(Quat rotation);

  // The body's pose in the world as the physics sees it.
  Vec3 position() const;
  Quat rotation() const;

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic);
  }

 private:
  friend class PhysicsModule;
  friend class Collider;
  void enterWorld(PhysicsModule& m);
  void syncWorld(PhysicsModule& m);
  void writeBack(PhysicsModule& m);
  void forgetWorld();

  PhysicsModule* module_ = nullptr;  // while registered
  size_t slot_ = 0;
  physics::BodyId id_{};
  physics_detail::WorldPose written_{};  // the transform's pose as last synced or written
  physics::Pose bodyPose_{};              // the body's pose as last read back
  float seenMass_ = 1.0f;
  bool seenGravity_ = true, seenKinematic_ = false;
};

}  // namespace somnia
