/*
 * Keeps a transform and its body in the physics world in step, in both directions. syncWorld
 * pushes outside transform moves and changed mass, gravity and kinematic settings into the world,
 * and writeBack copies the simulated pose to the transform. written_ is shared by both: it holds
 * the pose the transform last read back as, so a pose the physics wrote is not mistaken for a
 * teleport. Without a body, setters do nothing and getters return zero velocity or the transform's
 * pose.
 */
#include "platform/physics/components/rigidbody.h"

#include <cmath>

#include "platform/physics/components/physics_module.h"

namespace somnia {

using physics_detail::WorldPose;

namespace {

// The transform reads back what was written within float rounding; such a difference is no move.
bool near(const WorldPose& t, const physics::Pose& p) {
  // The tolerance grows with distance from the origin, as float rounding does: 1000 units out it
  // is 0.001.
  float scale = std::max(1.0f, glm::length(p.position));
  // The absolute dot product is needed because q and -q are the same rotation.
  return glm::length(t.position - p.position) <= 1e-6f * scale &&
         std::abs(glm::dot(t.rotation, p.rotation)) >= 1.0f - 1e-7f;
}

}  // namespace

void Rigidbody::onEnable() { PhysicsModule::of(engine()).add(*this); }

void Rigidbody::onDisable() {
  if (module_) module_->remove(*this);
}

void Rigidbody::enterWorld(PhysicsModule& m) {
  WorldPose pose = physics_detail::worldPoseOf(transform());
  // The seen values are recorded before createBody, so a refused mass is not tried again until it
  // changes.
  seenMass_ = mass;
  seenGravity_ = useGravity;
  seenKinematic_ = isKinematic;
  written_ = pose;
  physics::BodyDesc d;
  d.pose = physics_detail::toPose(pose);
  d.mass = mass;
  d.useGravity = useGravity;
  d.kinematic = isKinematic;
  d.owner = this;
  id_ = m.world().createBody(d);
  bodyPose_ = m.world().bodyPose(id_);
}

// Drops the handle and the module together, since the accessors test only id_ before they use
// module_.
void Rigidbody::forgetWorld() {
  id_ = {};
  module_ = nullptr;
}

void Rigidbody::syncWorld(PhysicsModule& m) {
  if (!id_) {
    // Refused at creation (a mass that is not positive): try again once the mass changes.
    if (mass != seenMass_) {
      enterWorld(m);
      m.bodiesChanged();
    }
    return;
  }
  physics::PhysicsWorld& w = m.world();
  WorldPose pose = physics_detail::worldPoseOf(transform());
  // Exact comparison is enough, as an unmoved transform reads back bit-identical.
  if (pose.position != written_.position || pose.rotation != written_.rotation) {
    written_ = pose;
    w.setBodyPose(id_, pose.position, pose.rotation);  // moved by something else: a teleport
  }
  if (mass != seenMass_) {
    seenMass_ = mass;
    w.setMass(id_, mass);
  }
  if (useGravity != seenGravity_) {
    seenGravity_ = useGravity;
    w.setUseGravity(id_, useGravity);
  }
  if (isKinematic != seenKinematic_) {
    seenKinematic_ = isKinematic;
    w.setKinematic(id_, isKinematic);
  }
}

void Rigidbody::writeBack(PhysicsModule& m) {
  if (!id_) return;
  physics::Pose p = m.world().bodyPose(id_);
  // A body whose pose is unchanged since the last read leaves its transform untouched.
  if (p.position == bodyPose_.position && p.rotation == bodyPose_.rotation) return;
  bodyPose_ = p;
  if (near(written_, p)) return;
  // Stores what the transform reads back, not p: rounding through the parents may make them
  // differ, and syncWorld would see a move.
  written_ = physics_detail::placeTransform(transform(), p.position, p.rotation);
}

Vec3 Rigidbody::velocity() const { return id_ ? module_->world().velocity(id_) : Vec3(0.0f); }

void Rigidbody::setVelocity(Vec3 v) {
  if (id_) module_->world().setVelocity(id_, v);
}

Vec3 Rigidbody::angularVelocity() const { return id_ ? module_->world().angularVelocity(id_) : Vec3(0.0f); }

void Rigidbody::setAngularVelocity(Vec3 v) {
  if (id_) module_->world().setAngularVelocity(id_, v);
}

void Rigidbody::movePosition(Vec3 position) {
  if (id_) module_->world().movePosition(id_, position);
}

void Rigidbody::moveRotation(Quat rotation) {
  if (id_) module_->world().moveRotation(id_, rotation);
}

Vec3 Rigidbody::position() const { return id_ ? module_->world().bodyPose(id_).position : transform().position(); }

Quat Rigidbody::rotation() const { return id_ ? module_->world().bodyPose(id_).rotation : transform().rotation(); }


}  // namespace somnia
