/*
 * Connects the navigation components to the simulation that PhysicsModule holds. An agent enters
 * it when enabled; each frame beforeUpdate passes on changed parameters and outside moves, the
 * module steps the simulation, and afterUpdate copies position and heading back to the transform.
 * Calls such as setDestination and warp go straight to the simulation through
 * NavMeshAgent::navigation(), which gives null while the agent has no id. The static NavMesh
 * queries use the module's navigation(), which first builds a mesh that is still owed.
 */
#include "platform/physics/components/nav_mesh.h"

#include <cmath>

#include "platform/physics/components/physics_module.h"
#include "platform/physics/components/world_pose.h"

namespace somnia {

// ---- NavMeshSurface -----------------------------------------------------------------------------

void NavMeshSurface::onEnable() { PhysicsModule::of(engine()).add(*this); }

// When a scene ends, resetWorld clears module_, so a surface disabled after that does not touch
// the module's lists.
void NavMeshSurface::onDisable() {
  if (module_) module_->remove(*this);
}

bool NavMeshSurface::build() { return PhysicsModule::of(engine()).buildNavigation(); }


// ---- NavMeshAgent -------------------------------------------------------------------------------

namespace {

// Position and owner are left out, since descNow does not fill them in. A NaN field is unequal
// even to itself, so such parameters count as changed at every comparison.
bool sameParameters(const physics::AgentDesc& a, const physics::AgentDesc& b) {
  return a.speed == b.speed && a.angularSpeed == b.angularSpeed && a.acceleration == b.acceleration &&
         a.stoppingDistance == b.stoppingDistance && a.radius == b.radius && a.height == b.height;
}

}  // namespace

void NavMeshAgent::onEnable() { PhysicsModule::of(engine()).add(*this); }

void NavMeshAgent::onDisable() {
  if (module_) module_->remove(*this);
}

physics::AgentDesc NavMeshAgent::descNow() const {
  physics::AgentDesc d;
  d.speed = stopped_ ? 0.0f : speed;  // a stopped agent brakes and keeps its path
  d.angularSpeed = angularSpeed;
  d.acceleration = acceleration;
  d.stoppingDistance = stoppingDistance;
  d.radius = radius;
  d.height = height;
  return d;
}

// Null covers both an unregistered agent and one that was refused. Going through the module means
// that even a getter can set off a pending mesh build.
physics::Navigation* NavMeshAgent::navigation() const { return module_ && id_ ? &module_->navigation() : nullptr; }

void NavMeshAgent::enterNavigation(PhysicsModule& m) {
  // The mesh may not be built yet (the scene is still waking): the agent waits where it stands.
  position_ = physics_detail::worldPoseOf(transform()).position;
  // Recorded before addAgent, so that after a refusal beforeUpdate tries again only once
  // sameParameters sees a difference.
  applied_ = descNow();
  physics::AgentDesc d = applied_;
  d.position = position_;
  d.owner = this;
  walking_ = false;
  stopped_ = false;
  id_ = m.navigationForAgents().addAgent(d);
}

// resetWorld replaces the whole Navigation, so the id is simply dropped instead of being removed
// from it.
void NavMeshAgent::forgetNavigation() {
  id_ = {};
  module_ = nullptr;
}

void NavMeshAgent::beforeUpdate(PhysicsModule& m) {
  physics::Navigation& nav = m.navigationForAgents();
  physics::AgentDesc d = descNow();
  if (!id_) {
    // Refused when added (bad parameters): try again once they change.
    if (!sameParameters(d, applied_)) enterNavigation(m);
    return;
  }
  if (!sameParameters(d, applied_)) {
    applied_ = d;
    nav.setAgentParameters(id_, d);
  }
  if (!updatePosition) return;
  Vec3 now = physics_detail::worldPoseOf(transform()).position;
  // An exact comparison with the pose placeTransform returned: any difference, however small,
  // counts as an outside move.
  if (now != position_) {
    // Moved by something else: the agent follows, and walks on to where it was going.
    position_ = now;
    nav.warp(id_, now);
    if (walking_) nav.setDestination(id_, destination_);
  }
}

void NavMeshAgent::afterUpdate(PhysicsModule& m, float dt) {
  if (!id_) return;
  physics::Navigation& nav = m.navigationForAgents();
  if (!nav.isOnMesh(id_)) return;
  // Read before the arrival test, because the frame that clears walking_ must still write the last
  // step to the transform.
  const bool walked = walking_;
  if (walking_ && !stopped_ && !nav.hasPath(id_) && !nav.pathPending(id_)) walking_ = false;  // arrived
  // Only a walking agent moves its object: an idle one follows wherever something else (a character
  // controller, a tween) puts it, without pulling it onto the mesh.
  if (updatePosition && walked) position_ = physics_detail::placeTransform(transform(), nav.position(id_)).position;
  if (updateRotation && dt > 0.0f) {
    Vec3 v = nav.velocity(id_);
    // The squared horizontal speed must exceed 1e-4, a speed of 0.01; a slower agent keeps its
    // facing.
    if (v.x * v.x + v.z * v.z > 1e-4f) {
      float yaw = transform().eulerAngles().y;
      // Yaw is measured from +z, so velocity (1, 0, 0) asks for 90 degrees. With angularSpeed 120
      // and dt 0.05 an agent at yaw 0 turns by 6 degrees at most.
      float turn = deltaAngle(yaw, glm::degrees(std::atan2(v.x, v.z)));
      float most = angularSpeed * dt;
      transform().setRotation(quatFromEuler({0.0f, yaw + std::clamp(turn, -most, most), 0.0f}));
    }
  }
}

bool NavMeshAgent::setDestination(Vec3 target) {
  physics::Navigation* nav = navigation();
  if (!nav || !nav->isOnMesh(id_)) {
    engine().log().error("NavMeshAgent on \"" + gameObject().path() +
                             "\": setDestination needs an active agent standing on a navigation mesh",
                         &gameObject());
    return false;
  }
  // A refused target leaves the earlier destination_ and walking_ as they were.
  if (!nav->setDestination(id_, target)) return false;
  destination_ = target;
  walking_ = true;
  return true;
}

// Once the agent no longer walks, this is the last target asked for, not a point on the mesh.
Vec3 NavMeshAgent::destination() const {
  physics::Navigation* nav = navigation();
  return nav && walking_ ? nav->destination(id_) : destination_;
}

void NavMeshAgent::resetPath() {
  walking_ = false;
  if (physics::Navigation* nav = navigation()) nav->resetPath(id_);
}

// Stopping only sends the parameters again with speed 0. applied_ is updated with them, so
// beforeUpdate does not send them a second time.
void NavMeshAgent::setStopped(bool stopped) {
  stopped_ = stopped;
  if (physics::Navigation* nav = navigation()) {
    applied_ = descNow();
    nav->setAgentParameters(id_, applied_);
  }
}

bool NavMeshAgent::hasPath() const {
  physics::Navigation* nav = navigation();
  return nav && walking_ && !nav->pathPending(id_);
}

bool NavMeshAgent::pathPending() const {
  physics::Navigation* nav = navigation();
  return nav && nav->pathPending(id_);
}

float NavMeshAgent::remainingDistance() const {
  physics::Navigation* nav = navigation();
  return nav ? nav->remainingDistance(id_) : 0.0f;
}

Vec3 NavMeshAgent::velocity() const {
  physics::Navigation* nav = navigation();
  return nav ? nav->velocity(id_) : Vec3(0.0f);
}

bool NavMeshAgent::isOnNavMesh() const {
  physics::Navigation* nav = navigation();
  return nav && nav->isOnMesh(id_);
}

Vec3 NavMeshAgent::nextPosition() const {
  physics::Navigation* nav = navigation();
  return nav ? nav->position(id_) : transform().position();
}

bool NavMeshAgent::warp(Vec3 position) {
  physics::Navigation* nav = navigation();
  if (!nav) return false;
  walking_ = false;
  if (!nav->warp(id_, position)) return false;
  // Storing the placed pose keeps the next beforeUpdate from taking the warp for an outside move.
  if (updatePosition) position_ = physics_detail::placeTransform(transform(), nav->position(id_)).position;
  return true;
}


// ---- NavMesh ------------------------------------------------------------------------------------

NavMeshRayHit NavMesh::raycast(Engine& engine, Vec3 from, Vec3 to) {
  physics::NavRaycastHit h = PhysicsModule::of(engine).navigation().navRaycast(from, to);
  return {h.blocked, h.point, h.normal, glm::distance(from, h.point)};
}

std::optional<Vec3> NavMesh::samplePosition(Engine& engine, Vec3 position, float maxDistance) {
  // Comparisons with NaN are false, so this form rejects NaN where a plain test for less than 0
  // would let it through.
  if (!(maxDistance >= 0.0f)) throw physics::PhysicsError("samplePosition: the distance must not be negative or NaN");
  auto p = PhysicsModule::of(engine).navigation().nearestPoint(position, Vec3(maxDistance));
  // The search range is given per axis, so a point can be found beyond maxDistance: an offset of
  // (1, 1, 1) with maxDistance 1 is 1.73 away and is dropped.
  if (!p || glm::distance(*p, position) > maxDistance) return std::nullopt;
  return p;
}

std::vector<Vec3> NavMesh::calculatePath(Engine& engine, Vec3 from, Vec3 to) {
  return PhysicsModule::of(engine).navigation().findPath(from, to);
}

bool NavMesh::exists(Engine& engine) { return PhysicsModule::of(engine).navigation().hasMesh(); }

}  // namespace somnia
