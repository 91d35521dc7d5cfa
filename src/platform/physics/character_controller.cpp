// The character controller: an upright capsule moved by sweeps through the world, sliding along
// what it meets, climbing steps up to its step offset and slopes up to its slope limit.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/physics_world_impl.h"

namespace somnia::physics {

namespace {

constexpr float kGroundProbe = 0.02f;  // how far past the skin a move looks for ground below
// Each pass deals with one surface, so an inner corner takes two; motion still left after the last
// pass is dropped.
constexpr int kSlideIterations = 4;
// Each pass undoes only the deepest overlap, so touching several objects takes several passes.
constexpr int kRecoverIterations = 4;

// Objects without contact response, such as triggers, are passed through. The needsCollision
// overrides that call this replace Bullet's own test of filter groups and masks, so those don't
// decide what blocks a controller.
bool blocksController(const btCollisionObject* object, const btCollisionObject* self) {
  return object != self && !(object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// Finds the nearest blocking surface that faces the motion. The two end points must differ, since
// the direction between them is normalized; sweep() turns away paths that are too short.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const btCollisionObject* self;
  btVector3 direction;
  SweepCallback(const btCollisionObject* me, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self(me), direction((to - from).normalized()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return blocksController(static_cast<const btCollisionObject*>(proxy->m_clientObject), self);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    // Bullet may hand over the normal in the object's own space, while the direction is in world
    // space. Moving down onto a floor gives a dot product of -1 and counts; moving along that
    // floor gives 0 and is skipped. Returning the fraction unchanged lets the search go on as
    // before.
    btVector3 normal = normalInWorldSpace
                           ? result.m_hitNormalLocal
                           : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    // Surfaces we move along or away from don't stop us; this also frees a capsule resting on them.
    if (normal.dot(direction) > -1e-4f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
  }
};

// Leaving out the controller's own object matters here, because the probes start close to the
// capsule or inside it.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  const btCollisionObject* self;
  RayCallback(const btCollisionObject* me, const btVector3& from, const btVector3& to)
      : ClosestRayResultCallback(from, to), self(me) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return blocksController(static_cast<const btCollisionObject*>(proxy->m_clientObject), self);
  }
};

// Keeps the deepest overlap and the push that undoes it. Distances are negative for overlaps and
// deepest starts at 0, so mere touching is ignored. A distance of -0.03 with the normal pointing
// up gives a push of (0, 0.03, 0).
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  btVector3 push{0, 0, 0};
  btScalar deepest = 0;
  explicit PenetrationCallback(const btCollisionObject* me) : self(me) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return blocksController(static_cast<const btCollisionObject*>(proxy->m_clientObject), self);
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    btScalar distance = point.getDistance();
    if (distance >= deepest) return 0;
    btVector3 normal = point.m_normalWorldOnB;  // from the second object towards the first
    if (first->getCollisionObject() != self) normal = -normal;
    deepest = distance;
    push = normal * -distance;
    return 0;
  }
};

// The fraction is the part of the path covered before the hit. The defaults stand for a free path,
// which is what sweep() returns as {}.
struct SweepHit {
  bool hit = false;
  float fraction = 1.0f;
  glm::vec3 normal{0.0f};
  glm::vec3 point{0.0f};
};

struct MoveResult {
  glm::vec3 centre{0.0f};
  bool grounded = false;
  // The downward sweep ended on ground beyond the slope limit; moveController() then takes back a
  // step climb.
  bool steepLanding = false;
  std::optional<float> landingHeight;  // of the contact that ended the downward sweep
  std::uint32_t flags = kCollidedNone;
};

// Side treats what can't be walked on as an upright wall; Down keeps the true normal, so that the
// motion follows a steep slope downwards.
enum class Phase { Side, Down };

// Does the sweeping for a single move. Positions in here are capsule centres, not controller
// positions. attempt() changes neither the controller's record nor the world, so moveController()
// can run it twice from the same start and keep the better result.
class Motion {
 public:
  Motion(PhysicsWorld::Impl& world, ControllerRecord& controller)
      : world_(world),
        object_(controller.collider->object.get()),
        shape_(static_cast<btConvexShape*>(controller.collider->collisionShape.get())),
        skin_(controller.desc.skinWidth),
        cosLimit_(std::cos(glm::radians(controller.desc.slopeLimit))) {}

  // Pushes the capsule out of whatever it overlaps. With a floor 0.05 deep and a wall 0.02 deep,
  // the first pass lifts it, the second moves it sideways and the third finds nothing. The object
  // is placed first because contactTest() reads its transform.
  glm::vec3 recover(glm::vec3 centre) const {
    for (int i = 0; i < kRecoverIterations; ++i) {
      place(centre);
      PenetrationCallback callback(object_);
      world_.world.contactTest(object_, callback);
      if (callback.deepest > -1e-4f) break;
      centre += toGlm(callback.push);
    }
    return centre;
  }

  // Goes up, then sideways, then down. Take a skin of 0.01, a step offset of 0.3, no rise and a
  // fall of 0.05, at a step 0.2 high. The capsule lifts by 0.3, moves over the step and sweeps
  // down by up to 0.38. It meets the step after 0.11, stops 0.01 short and ends 0.2 higher than it
  // began.
  MoveResult attempt(glm::vec3 centre, glm::vec3 horizontal, float rise, float fall, float stepUp) const {
    MoveResult r;
    r.centre = centre;
    float up = rise + stepUp;
    float climbed = 0.0f;
    if (up > 0.0f) {
      SweepHit h = sweep(centre, centre + glm::vec3(0.0f, up, 0.0f));
      climbed = h.hit ? std::max(0.0f, h.fraction * up - skin_) : up;
      if (h.hit) r.flags |= kCollidedAbove;
      r.centre.y += climbed;
    }
    // Under a low ceiling the rise is served first: with a rise of 0.1, a step of 0.3 and a climb
    // cut short at 0.25, 0.15 is taken back and the 0.1 stays.
    float stepRaise = std::max(0.0f, climbed - rise);  // what the step climb added, to be taken back

    if (glm::length(horizontal) > 0.0f) r.centre = slide(r.centre, horizontal, Phase::Side, r.flags);

    float down = fall + stepRaise;
    // At rest the capsule hovers one skin above the floor, so without the longer reach a move with
    // no fall would miss the ground and lose its footing.
    float reach = rise > 0.0f ? down : down + skin_ + kGroundProbe;  // a rising move doesn't snap back down
    SweepHit h = sweep(r.centre, r.centre - glm::vec3(0.0f, reach, 0.0f));
    if (!h.hit) {
      // Drops by the distance asked for, not by the reach, which was only for looking.
      r.centre.y -= down;
      return r;
    }
    // This can exceed the fall by up to the probe distance, which keeps a walker on the ground
    // over small dips.
    float travel = std::max(0.0f, h.fraction * reach - skin_);
    r.centre.y -= travel;
    r.flags |= kCollidedBelow;
    r.landingHeight = h.point.y;
    if (walkable(groundNormal(h, r.centre))) {
      r.grounded = true;
      return r;
    }
    // Too steep to stand on: what gravity still owes slides down it.
    r.steepLanding = true;
    // Only the fall itself may slide on, not the step height being taken back. With a fall of 0.1,
    // a step raise of 0.3 and 0.35 travelled, 0.05 is owed.
    float owed = std::min(fall, std::max(0.0f, down - travel));
    if (owed > 0.0f) r.centre = slide(r.centre, glm::vec3(0.0f, -owed, 0.0f), Phase::Down, r.flags);
    return r;
  }

 private:
  // For a unit normal, y is the cosine of the slope, so a 45 degree limit asks for about 0.707.
  // The tolerance admits slopes right at the limit. The test against 0 keeps upright walls out
  // when the limit is 90 degrees.
  bool walkable(glm::vec3 normal) const { return normal.y > 0.0f && normal.y >= cosLimit_ - 1e-4f; }

  void place(glm::vec3 centre) const {
    btTransform t(btQuaternion::getIdentity(), toBullet(centre));
    object_->setWorldTransform(t);
    object_->setInterpolationWorldTransform(t);
  }

  SweepHit sweep(glm::vec3 from, glm::vec3 to) const {
    // A path this short has no usable direction for the callback, so it counts as free.
    if (glm::length(to - from) < 1e-7f) return {};
    btVector3 a = toBullet(from), b = toBullet(to);
    SweepCallback callback(object_, a, b);
    world_.world.convexSweepTest(shape_, btTransform(btQuaternion::getIdentity(), a),
                                 btTransform(btQuaternion::getIdentity(), b), callback, 0.0f);
    if (!callback.hasHit()) return {};
    btVector3 normal = callback.m_hitNormalWorld;
    if (normal.length2() > 0) normal.normalize();
    return {true, static_cast<float>(callback.m_closestHitFraction), toGlm(normal), toGlm(callback.m_hitPointWorld)};
  }

  std::optional<glm::vec3> rayNormal(glm::vec3 from, glm::vec3 to) const {
    RayCallback callback(object_, toBullet(from), toBullet(to));
    world_.world.rayTest(toBullet(from), toBullet(to), callback);
    if (!callback.hasHit()) return std::nullopt;
    btVector3 normal = callback.m_hitNormalWorld;
    if (normal.length2() > 0) normal.normalize();
    return toGlm(normal);
  }

  // A capsule meeting an edge reports the direction from the edge to its axis, which says nothing
  // about the surface: look straight down on either side of the contact for the surfaces themselves.
  glm::vec3 groundNormal(const SweepHit& hit, glm::vec3 centre) const {
    // A normal that already passes needs no probing.
    if (walkable(hit.normal)) return hit.normal;
    // Points from the contact towards the capsule's axis, seen from above. The probes lie 0.02 to
    // either side along it, one on each side of an edge; right under the axis there is no such
    // direction and both fall on the contact.
    glm::vec3 across(centre.x - hit.point.x, 0.0f, centre.z - hit.point.z);
    float length = glm::length(across);
    across = length > 1e-6f ? across / length * 0.02f : glm::vec3(0.0f);
    glm::vec3 best = hit.normal;
    // Each ray runs from 0.05 above the contact to 0.05 below it, and the most level surface wins.
    // On a step's edge the sweep may report a normal with y = 0.5, while the ray onto the flat top
    // finds 1, so the capsule can stand there.
    for (glm::vec3 probe : {hit.point + across, hit.point - across}) {
      auto normal = rayNormal(probe + glm::vec3(0.0f, 0.05f, 0.0f), probe - glm::vec3(0.0f, 0.05f, 0.0f));
      if (normal && normal->y > best.y) best = *normal;
    }
    return best;
  }

  // A contact from the side counts as a slope to walk up only if it is a face, not an edge.
  bool walkableFace(const SweepHit& hit) const {
    if (!walkable(hit.normal)) return false;
    // A ray along the reported normal finds the real surface. On a face the two normals agree; at
    // an edge the ray meets a surface that faces another way. The 0.99 allows about 8 degrees
    // between them.
    auto face = rayNormal(hit.point + hit.normal * 0.05f, hit.point - hit.normal * 0.05f);
    return face && glm::dot(*face, hit.normal) > 0.99f;
  }

  // Moves until something is hit, then carries on with the part of the motion that runs along that
  // surface. The flags gather what was met on the way.
  glm::vec3 slide(glm::vec3 centre, glm::vec3 motion, Phase phase, std::uint32_t& flags) const {
    const glm::vec3 original = motion;
    for (int i = 0; i < kSlideIterations; ++i) {
      float length = glm::length(motion);
      if (length < 1e-6f) break;
      SweepHit h = sweep(centre, centre + motion);
      if (!h.hit) {
        centre += motion;
        break;
      }
      glm::vec3 direction = motion / length;
      // Stops one skin short, measured along the path: a motion of 0.5 hit at fraction 0.4 with a
      // skin of 0.01 travels 0.19.
      float travel = std::max(0.0f, h.fraction * length - skin_);
      centre += direction * travel;
      glm::vec3 normal = h.normal;
      if (phase == Phase::Side) {
        // The sloping normal is kept here, so the motion turns uphill: on a 30 degree slope, 1
        // forward becomes 0.75 forward and 0.43 up.
        if (walkableFace(h)) {
          flags |= kCollidedBelow;
        } else {
          // Below -0.7 the surface faces within about 45 degrees of straight down and counts as
          // overhead.
          flags |= normal.y < -0.7f ? kCollidedAbove : kCollidedSides;
          normal.y = 0.0f;  // too steep, or an edge: a wall
          float flat = glm::length(normal);
          // With no sideways part left, as under a flat ceiling, there is no wall to slide along.
          if (flat < 1e-6f) break;
          normal /= flat;
        }
      } else {
        flags |= kCollidedBelow;
      }
      glm::vec3 rest = motion - direction * travel;
      // Takes out the part that runs into the surface: (0.3, 0, 0.4) against a wall with normal
      // (-1, 0, 0) leaves (0, 0, 0.4). Head-on, nothing is left and the test below ends the slide.
      rest -= normal * glm::dot(rest, normal);
      if (glm::dot(rest, original) <= 1e-9f) break;  // never turn back
      motion = rest;
    }
    return centre;
  }

  PhysicsWorld::Impl& world_;
  btCollisionObject* object_;
  btConvexShape* shape_;
  float skin_;
  float cosLimit_;
};

// Callers run this before storing anything, so a refused shape leaves the controller as it was.
// Not-a-number values need the isfinite tests, as they would slip through the comparisons. A
// height below twice the radius is allowed; moveController() makes up for it when it works out the
// foot.
void checkControllerShape(const ControllerDesc& d) {
  checkVector(d.centre, "controller centre");
  auto positive = [](float v, const char* what) {
    if (!std::isfinite(v) || v <= 0.0f) throw PhysicsError(std::string("controller ") + what + " must be positive");
  };
  positive(d.height, "height");
  positive(d.radius, "radius");
  if (!std::isfinite(d.stepOffset) || d.stepOffset < 0.0f || d.stepOffset > d.height)
    throw PhysicsError("controller step offset must be between 0 and its height");
  if (!std::isfinite(d.slopeLimit) || d.slopeLimit < 0.0f || d.slopeLimit > 90.0f)
    throw PhysicsError("controller slope limit must be between 0 and 90 degrees");
  if (!std::isfinite(d.skinWidth) || d.skinWidth < 0.0f || d.skinWidth >= d.radius)
    throw PhysicsError("controller skin width must be at least 0 and less than its radius");
}

CapsuleShape capsuleOf(const ControllerDesc& d) { return CapsuleShape{d.centre, d.radius, d.height}; }

}  // namespace

// The description holds the true position and the collider's pose follows it, so this has to be
// called after each change of position.
void PhysicsWorld::Impl::placeController(ControllerRecord& c) {
  c.collider->pose.position = c.desc.position;
  placeStandalone(*c.collider);
}

std::uint32_t PhysicsWorld::Impl::moveController(ControllerRecord& c, glm::vec3 delta) {
  if (!c.desc.enabled) return kCollidedNone;
  flush();
  Motion motion(*this, c);
  // The sweeps work on the capsule's centre, so the offset is added here and taken off again when
  // the result is stored.
  glm::vec3 centre = motion.recover(c.desc.position + c.desc.centre);
  glm::vec3 horizontal(delta.x, 0.0f, delta.z);
  float rise = std::max(delta.y, 0.0f);
  float fall = std::max(-delta.y, 0.0f);
  // Climbing needs ground under the controller from the last move, so a jump against a ledge
  // doesn't step onto it.
  bool stepping = c.grounded && c.desc.stepOffset > 0.0f && glm::length(horizontal) > 1e-6f;
  MoveResult r = motion.attempt(centre, horizontal, rise, fall, stepping ? c.desc.stepOffset : 0.0f);
  // Take back a step climb that rests on something higher than the step offset (the round bottom
  // reaches over an edge) or on ground too steep to stand on (it would scale steep slopes).
  if (stepping && r.centre.y > centre.y + 1e-4f) {
    // The lowest point of the capsule before the move; a capsule shorter than two radii is as tall
    // as a sphere. With the foot at 0, a step offset of 0.3 and a skin of 0.01, a landing at 0.35
    // is too high. The retry starts from the same centre without a climb, and its flags replace
    // those of the first attempt.
    float foot = centre.y - std::max(c.desc.height, 2.0f * c.desc.radius) * 0.5f;
    bool tooHigh = r.landingHeight && *r.landingHeight > foot + c.desc.stepOffset + c.desc.skinWidth;
    if (tooHigh || r.steepLanding) r = motion.attempt(centre, horizontal, rise, fall, 0.0f);
  }
  c.desc.position = r.centre - c.desc.centre;
  // The next move reads this to decide whether it may climb steps, and simpleMove() to restart its
  // fall.
  c.grounded = r.grounded;
  c.flags = r.flags;
  placeController(c);
  return r.flags;
}

ControllerId PhysicsWorld::createController(const ControllerDesc& desc) {
  Impl& w = *impl_;
  checkVector(desc.position, "controller position");
  checkControllerShape(desc);
  if (desc.layer < 0 || desc.layer >= kLayerCount)
    throw PhysicsError("layer " + std::to_string(desc.layer) + " is out of range 0-31");

  auto record = std::make_unique<ControllerRecord>();
  // Refers to the record on the heap, so it stays usable after the pointer is moved into the
  // store; the same goes for k below.
  ControllerRecord& c = *record;
  c.desc = desc;
  c.id = w.controllers.insert(std::move(record));

  auto capsule = std::make_unique<ColliderRecord>();
  ColliderRecord& k = *capsule;
  k.shape = capsuleOf(desc);
  k.pose.position = desc.position;
  k.layer = desc.layer;
  k.owner = desc.owner;
  k.enabled = desc.enabled;
  k.controller = &c;
  k.id = w.colliders.insert(std::move(capsule));
  c.collider = &k;
  w.buildShape(k, glm::vec3(1.0f));
  w.placeController(c);
  // A disabled controller still gets its collider and shape, ready for setControllerEnabled() to
  // add to the world.
  if (desc.enabled) w.addObject(k);
  return c.id;
}

bool PhysicsWorld::destroyController(ControllerId id) {
  Impl& w = *impl_;
  ControllerRecord* c = w.controllers.find(id);
  if (!c) return false;
  // The collider is reached through the controller's record, so that record goes last.
  w.removeObject(*c->collider);
  w.colliders.erase(c->collider->id);
  w.controllers.erase(id);
  return true;
}

bool PhysicsWorld::isValid(ControllerId id) const { return impl_->controllers.find(id) != nullptr; }

ColliderId PhysicsWorld::controllerCollider(ControllerId id) const { return impl_->controller(id).collider->id; }

// Moves by exactly the delta asked for, without gravity. The vertical speed and velocity that
// simpleMove() keeps are not touched.
std::uint32_t PhysicsWorld::move(ControllerId id, glm::vec3 delta) {
  ControllerRecord& c = impl_->controller(id);
  checkVector(delta, "controller move");
  return impl_->moveController(c, delta);
}

// Ignores velocity.y and keeps a falling speed of its own. At -9.81 and a dt of 0.02 that speed is
// -0.196 after the first step in the air and -0.392 after the second. On the ground it restarts
// from 0 each time, which leaves a small push down that keeps contact.
bool PhysicsWorld::simpleMove(ControllerId id, glm::vec3 velocity, float dt) {
  ControllerRecord& c = impl_->controller(id);
  checkVector(velocity, "controller velocity");
  if (!std::isfinite(dt) || dt <= 0.0f) throw PhysicsError("simpleMove time step must be positive and finite");
  if (!c.desc.enabled) return c.grounded;
  if (c.grounded) c.verticalSpeed = 0.0f;
  c.verticalSpeed += impl_->world.getGravity().y() * dt;
  glm::vec3 before = c.desc.position;
  impl_->moveController(c, glm::vec3(velocity.x * dt, c.verticalSpeed * dt, velocity.z * dt));
  if (c.grounded) c.verticalSpeed = 0.0f;
  // Measured from the distance really covered, so it drops to 0 against a wall and includes steps
  // climbed.
  c.velocity = (c.desc.position - before) / dt;
  return c.grounded;
}

bool PhysicsWorld::isGrounded(ControllerId id) const { return impl_->controller(id).grounded; }
std::uint32_t PhysicsWorld::collisionFlags(ControllerId id) const { return impl_->controller(id).flags; }
glm::vec3 PhysicsWorld::controllerVelocity(ControllerId id) const { return impl_->controller(id).velocity; }
float PhysicsWorld::verticalSpeed(ControllerId id) const { return impl_->controller(id).verticalSpeed; }

// Jumps without sweeping. If the new place overlaps something, the next move pushes the capsule
// out. Clearing grounded rules out a step climb until a move finds ground again.
void PhysicsWorld::setControllerPosition(ControllerId id, glm::vec3 position) {
  ControllerRecord& c = impl_->controller(id);
  checkVector(position, "controller position");
  c.desc.position = position;
  c.grounded = false;
  c.verticalSpeed = 0.0f;
  impl_->placeController(c);
}

glm::vec3 PhysicsWorld::controllerPosition(ControllerId id) const { return impl_->controller(id).desc.position; }

void PhysicsWorld::setControllerEnabled(ControllerId id, bool enabled) {
  Impl& w = *impl_;
  ControllerRecord& c = w.controller(id);
  // Returning early keeps the object from being added to the world, or removed, twice.
  if (c.desc.enabled == enabled) return;
  c.desc.enabled = enabled;
  c.collider->enabled = enabled;
  if (enabled) {
    w.placeController(c);
    w.addObject(*c.collider);
  } else {
    w.removeObject(*c.collider);
    c.grounded = false;
    c.verticalSpeed = 0.0f;
    c.velocity = glm::vec3(0.0f);
  }
}

bool PhysicsWorld::isControllerEnabled(ControllerId id) const { return impl_->controller(id).desc.enabled; }

void PhysicsWorld::setControllerShape(ControllerId id, const ControllerDesc& desc) {
  Impl& w = *impl_;
  ControllerRecord& c = w.controller(id);
  checkControllerShape(desc);
  c.desc.centre = desc.centre;
  c.desc.height = desc.height;
  c.desc.radius = desc.radius;
  c.desc.stepOffset = desc.stepOffset;
  c.desc.slopeLimit = desc.slopeLimit;
  c.desc.skinWidth = desc.skinWidth;
  ColliderRecord& k = *c.collider;
  // The object leaves the world while its shape is replaced, since Bullet would otherwise go on
  // using the old one. It returns only if it was there before, so a disabled controller stays out.
  bool wasInWorld = k.inWorld;
  w.removeObject(k);
  k.shape = capsuleOf(c.desc);
  w.buildShape(k, glm::vec3(1.0f));
  w.placeController(c);
  if (wasInWorld) w.addObject(k);
}

ControllerDesc PhysicsWorld::controllerDesc(ControllerId id) const {
  const ControllerRecord& c = impl_->controller(id);
  ControllerDesc d = c.desc;
  // After creation the layer and owner are changed on the collider alone, so the copies in the
  // description may be out of date.
  d.layer = c.collider->layer;
  d.owner = c.collider->owner;
  return d;
}

void PhysicsWorld::setControllerLayer(ControllerId id, int layer) {
  if (layer < 0 || layer >= kLayerCount) throw PhysicsError("layer " + std::to_string(layer) + " is out of range 0-31");
  impl_->controller(id).collider->layer = layer;
}

void PhysicsWorld::setControllerOwner(ControllerId id, void* owner) { impl_->controller(id).collider->owner = owner; }

}  // namespace somnia::physics
