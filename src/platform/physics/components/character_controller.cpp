/*
 * Keeps a capsule controller in the physics world matched with its scene object, in both
 * directions. Scene edits flow in through syncWorld, which compares position, shape and layer with
 * the values last sent and forwards the differences. Movement flows out: simpleMove and move sync
 * first, let the world sweep the capsule, then placeObject puts the result on the transform and
 * into position_, so the next sync does not take the controller's own step for an outside move.
 */
#include "platform/physics/components/character_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/components/physics_module.h"

namespace somnia {

using physics_detail::WorldPose;

CharacterController::Shape CharacterController::shapeNow(Vec3 scale) const {
  return {height, radius, center, stepOffset, slopeLimit, skinWidth, scale};
}

// Sizes use the absolute scale while the centre keeps its sign, so a mirrored object mirrors the
// offset. Under scale (2, 3, -4), height 2 becomes 6, radius 0.5 becomes 2 and a center z of 1
// becomes -4.
physics::ControllerDesc CharacterController::descOf(const Shape& s) const {
  Vec3 a = glm::abs(s.scale);
  physics::ControllerDesc d;
  d.centre = s.center * s.scale;
  d.height = s.height * a.y;
  d.radius = s.radius * std::max(a.x, a.z);
  d.stepOffset = s.stepOffset;
  d.slopeLimit = s.slopeLimit;
  d.skinWidth = s.skinWidth;
  d.layer = layer();
  return d;
}

physics::PhysicsWorld* CharacterController::world() const {
  PhysicsModule* m = registeredModule();
  return m && controller_ ? &m->world() : nullptr;
}

void CharacterController::enterWorld(PhysicsModule& m) {
  WorldPose pose = objectPose();
  // Recorded before creation is tried, so after a refusal syncWorld tries again only once the
  // shape or scale differs from the refused one.
  built_ = shapeNow(pose.scale);
  physics::ControllerDesc d = descOf(built_);
  d.position = pose.position;
  d.owner = static_cast<Collider*>(this);
  try {
    controller_ = m.world().createController(d);
  } catch (const physics::PhysicsError& e) {
    reportProblem(e.what());
    watchMe(m);
    return;
  }
  capsule_ = m.world().controllerCollider(controller_);
  position_ = pose.position;
  controllerLayer_ = d.layer;
  m.mapCollider(capsule_, *this);
}

void CharacterController::leaveWorld(PhysicsModule& m) {
  if (!controller_) return;
  physics::ColliderId capsule = capsule_;
  m.world().destroyController(controller_);
  controller_ = {};
  capsule_ = {};
  m.colliderLeft(*this, capsule);
}

void CharacterController::forgetWorld() {
  controller_ = {};
  capsule_ = {};
}

void CharacterController::syncWorld(PhysicsModule& m, bool) {
  WorldPose pose = objectPose();
  Shape shape = shapeNow(pose.scale);
  if (!controller_) {
    if (!(shape == built_)) enterWorld(m);
    return;
  }
  physics::PhysicsWorld& w = m.world();
  if (pose.position != position_) {
    // Moved by something else (a script, a tween): the capsule follows at once.
    position_ = pose.position;
    w.setControllerPosition(controller_, pose.position);
  }
  if (!(shape == built_)) {
    built_ = shape;
    w.setControllerShape(controller_, descOf(shape));
  }
  if (int l = layer(); l != controllerLayer_) {
    controllerLayer_ = l;
    w.setControllerLayer(controller_, l);
  }
}

void CharacterController::placeObject(physics::PhysicsWorld& w) {
  // Remembers the position placeTransform returns, not the one the world gave: syncWorld compares
  // exactly, and any rounding between the two would look like an outside move.
  position_ = physics_detail::placeTransform(transform(), w.controllerPosition(controller_)).position;
}

bool CharacterController::simpleMove(Vec3 velocity) {
  PhysicsModule* m = registeredModule();
  if (!m || !controller_) return false;
  syncWorld(*m, false);
  if (!controller_) return false;
  float dt = engine().time().deltaTime;
  // Written as a negation so that a NaN delta leaves here too.
  if (!(dt > 0.0f)) return isGrounded();  // time stands still
  physics::PhysicsWorld& w = m->world();
  bool grounded = w.simpleMove(controller_, velocity, dt);
  placeObject(w);
  return grounded;
}

std::uint32_t CharacterController::move(Vec3 motion) {
  PhysicsModule* m = registeredModule();
  if (!m || !controller_) return kNone;
  syncWorld(*m, false);
  if (!controller_) return kNone;
  physics::PhysicsWorld& w = m->world();
  std::uint32_t flags = w.move(controller_, motion);
  placeObject(w);
  return flags;
}

bool CharacterController::isGrounded() const {
  auto* w = world();
  return w && w->isGrounded(controller_);
}

std::uint32_t CharacterController::collisionFlags() const {
  auto* w = world();
  return w ? w->collisionFlags(controller_) : kNone;
}

Vec3 CharacterController::velocity() const {
  auto* w = world();
  return w ? w->controllerVelocity(controller_) : Vec3(0.0f);
}

Bounds CharacterController::bounds() const {
  WorldPose pose = objectPose();
  physics::ControllerDesc d = descOf(shapeNow(pose.scale));
  // A capsule is never shorter than its two round ends: height 1 with radius 0.8 gives a half
  // height of 0.8, not 0.5.
  float half = std::max(d.height, 2.0f * d.radius) * 0.5f;
  return {pose.position + d.centre, Vec3(d.radius, half, d.radius)};
}


}  // namespace somnia
