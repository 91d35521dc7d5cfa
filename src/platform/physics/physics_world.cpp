/*
 * Keeps the engine's colliders, bodies and controllers as records and mirrors them into a Bullet
 * world. A body's enabled solid colliders are joined into one compound shape on its rigid body,
 * while its triggers and the colliders without a body are separate collision objects placed by
 * hand. A new pose for an attached collider is only noted, and flush settles it before the step;
 * changes of shape, mass or trigger state rebuild the body at once. A step flushes, applies move
 * targets, runs Bullet, brings the triggers along and compares touching pairs with the last step's
 * to make events. Bullet places a body by its centre of mass, so poses are converted through the
 * body's principal transform.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/physics/physics_world_impl.h"

namespace somnia::physics {

namespace {

// Physical contacts count as touching within this gap, so resting bodies don't flicker in and out.
constexpr float kContactOffset = 0.01f;
// Pose changes smaller than this (relative to the distance from the origin) are taken as no change,
// so syncing unchanged transforms every step costs nothing.
constexpr float kPoseTolerance = 1e-6f;

// How an object moves, as far as the pair filter needs to know.
enum class Motion { Static, Kinematic, Dynamic, Controller };

struct Side {
  bool trigger = false;
  Motion motion = Motion::Static;
  // Null for static colliders and controllers. Used to spot two objects that belong to the same
  // body.
  const BodyRecord* body = nullptr;
};

// The user index says which record type the user pointer leads to, so it has to be read before the
// cast. A body's own object is never a trigger, because triggers are left out of the compound.
Side classify(const btCollisionObject* object) {
  if (object->getUserIndex() == kBodyObject) {
    const auto* b = static_cast<const BodyRecord*>(object->getUserPointer());
    return {false, b->kinematic ? Motion::Kinematic : Motion::Dynamic, b};
  }
  const auto* c = static_cast<const ColliderRecord*>(object->getUserPointer());
  if (c->controller) return {false, Motion::Controller, nullptr};
  if (c->body) return {c->trigger, c->body->kinematic ? Motion::Kinematic : Motion::Dynamic, c->body};
  return {c->trigger, Motion::Static, nullptr};
}

// The allowed shift grows with distance, as float precision falls: at 1000 metres from the origin
// it is 0.001. The dot product is taken without its sign because q and -q are the same rotation.
bool samePose(glm::vec3 p0, glm::quat r0, glm::vec3 p1, glm::quat r1) {
  float scale = std::max(1.0f, std::max(glm::length(p0), glm::length(p1)));
  if (glm::length(p0 - p1) > kPoseTolerance * scale) return false;
  return std::abs(glm::dot(r0, r1)) > 1.0f - kPoseTolerance;
}

bool sameTransform(const btTransform& a, const btTransform& b) {
  return samePose(toGlm(a.getOrigin()), toGlm(a.getRotation()), toGlm(b.getOrigin()), toGlm(b.getRotation()));
}

// Use the returned pose rather than the argument, since its rotation is the one checkedRotation
// gives back.
Pose checkedPose(const Pose& pose, const char* what) {
  checkVector(pose.position, what);
  checkVector(pose.scale, what);
  Pose result = pose;
  result.rotation = checkedRotation(pose.rotation, what);
  return result;
}

void checkLayer(int layer) {
  if (layer < 0 || layer >= kLayerCount)
    throw PhysicsError("layer " + std::to_string(layer) + " is out of range 0-31");
}

void checkNonNegative(float value, const char* what) {
  if (!std::isfinite(value) || value < 0.0f) throw PhysicsError(std::string(what) + " must be finite and not negative");
}

void checkShape(const ColliderShape& shape) {
  if (const auto* box = std::get_if<BoxShape>(&shape)) {
    checkVector(box->centre, "box centre");
    checkVector(box->size, "box size");
    if (box->size.x < 0 || box->size.y < 0 || box->size.z < 0) throw PhysicsError("box size must not be negative");
  } else if (const auto* sphere = std::get_if<SphereShape>(&shape)) {
    checkVector(sphere->centre, "sphere centre");
    checkNonNegative(sphere->radius, "sphere radius");
  } else if (const auto* capsule = std::get_if<CapsuleShape>(&shape)) {
    checkVector(capsule->centre, "capsule centre");
    checkNonNegative(capsule->radius, "capsule radius");
    checkNonNegative(capsule->height, "capsule height");
  } else {
    const auto& mesh = std::get<MeshShape>(shape);
    // These checks matter before makeMesh, which hands Bullet raw pointers that it reads without
    // testing an index.
    if (mesh.indices.empty() || mesh.indices.size() % 3 != 0)
      throw PhysicsError("mesh needs a whole number of triangles (indices: " + std::to_string(mesh.indices.size()) + ")");
    for (glm::vec3 v : mesh.vertices) checkVector(v, "mesh vertex");
    for (std::uint32_t i : mesh.indices)
      if (i >= mesh.vertices.size())
        throw PhysicsError("mesh index " + std::to_string(i) + " is past its " + std::to_string(mesh.vertices.size()) +
                           " vertices");
    if (mesh.vertices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        mesh.indices.size() / 3 >= (1u << 21))  // Bullet's mesh tree numbers triangles in 21 bits
      throw PhysicsError("mesh has too many triangles for one collider (2,097,151 at most); split it");
  }
}

// Bullet doesn't copy the arrays, so the triangle interface points into this MeshData's own
// vectors. They must not be resized, and the MeshData must outlive the shapes built on it.
std::unique_ptr<MeshData> makeMesh(const MeshShape& shape) {
  auto mesh = std::make_unique<MeshData>();
  mesh->vertices.reserve(shape.vertices.size() * 3);
  for (glm::vec3 v : shape.vertices) mesh->vertices.insert(mesh->vertices.end(), {v.x, v.y, v.z});
  mesh->indices.assign(shape.indices.begin(), shape.indices.end());
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(mesh->indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(shape.vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
  part.m_vertexStride = 3 * sizeof(float);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  mesh->triangles = std::make_unique<btTriangleIndexVertexArray>();
  mesh->triangles->addIndexedMesh(part, PHY_INTEGER);
  // The search tree is built once at scale 1. buildShape wraps this shape in a scaled one, so a
  // new scale doesn't build the tree again.
  mesh->shape = std::make_unique<btBvhTriangleMeshShape>(mesh->triangles.get(), true);
  return mesh;
}

float maxAbs(glm::vec3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

// Shape volume at the built scale, to share a body's mass between its colliders.
float volume(const ColliderRecord& c) {
  constexpr float pi = std::numbers::pi_v<float>;
  glm::vec3 h = c.halfExtents;
  // The extents are halves, so the product of the three full sides is 8 times the product of the
  // halves.
  if (std::holds_alternative<BoxShape>(c.shape)) return 8.0f * h.x * h.y * h.z;
  float ball = 4.0f / 3.0f * pi * h.x * h.x * h.x;
  if (std::holds_alternative<SphereShape>(c.shape)) return ball;
  // h.y is half the straight part, without the caps. Radius 0.5 with h.y 0.5 gives 0.785 for the
  // cylinder and 0.524 for the two caps, about 1.309 together.
  if (std::holds_alternative<CapsuleShape>(c.shape)) return pi * h.x * h.x * 2.0f * h.y + ball;
  return 0.0f;
}

}  // namespace

// Lets a pair through when it can matter: a trigger needs one side that isn't static, and two
// solids need a dynamic one. Bullet asks when a pair forms, so a change of trigger or kinematic
// state takes effect by removing and adding the object again.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
  Side s0 = classify(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
  Side s1 = classify(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
  if (s0.body && s0.body == s1.body) return false;
  if (s0.trigger || s1.trigger) return s0.motion != Motion::Static || s1.motion != Motion::Static;
  return s0.motion == Motion::Dynamic || s1.motion == Motion::Dynamic;
}

// ---- Impl: bookkeeping --------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
  world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
  world.getPairCache()->setOverlapFilterCallback(&pairFilter);
  // Static objects only change when we move them, and we update their bounds then.
  world.setForceUpdateAllAabbs(false);
}

// The Bullet world holds plain pointers to these objects, so they are taken out before their
// records are destroyed.
PhysicsWorld::Impl::~Impl() {
  colliders.forEach([&](ColliderRecord& c) { removeObject(c); });
  bodies.forEach([&](BodyRecord& b) {
    if (b.inWorld) world.removeRigidBody(b.rigid.get());
    b.inWorld = false;
  });
}

// The lookup for calls that need a live handle. The destroy and isValid calls use find and return
// false instead.
ColliderRecord& PhysicsWorld::Impl::collider(ColliderId id) const {
  ColliderRecord* c = colliders.find(id);
  if (!c) throw PhysicsError("collider handle is null or stale");
  return *c;
}

BodyRecord& PhysicsWorld::Impl::body(BodyId id) const {
  BodyRecord* b = bodies.find(id);
  if (!b) throw PhysicsError("rigid body handle is null or stale");
  return *b;
}

ControllerRecord& PhysicsWorld::Impl::controller(ControllerId id) const {
  ControllerRecord* c = controllers.find(id);
  if (!c) throw PhysicsError("character controller handle is null or stale");
  return *c;
}

// A controller's capsule has a collider record too, but it must be changed through its controller.
ColliderRecord& PhysicsWorld::Impl::plainCollider(ColliderId id, const char* action) const {
  ColliderRecord& c = collider(id);
  if (c.controller)
    throw PhysicsError(std::string("cannot ") + action + " a character controller's capsule; use the controller calls");
  return c;
}

// Bakes the scale into a new shape and replaces the old one, which is freed. Callers first take
// out of the world whatever object still uses the old shape. shapeFrame holds the shape's centre
// relative to the collider.
void PhysicsWorld::Impl::buildShape(ColliderRecord& c, glm::vec3 scale) {
  c.shapeFrame = btTransform::getIdentity();
  if (const auto* box = std::get_if<BoxShape>(&c.shape)) {
    // A mirroring scale must not give negative extents, but the centre keeps its sign. Size x 2
    // and centre x 1 at scale x -3 give half extent 3 and centre -3.
    c.halfExtents = glm::abs(box->size * scale) * 0.5f;
    c.collisionShape = std::make_unique<btBoxShape>(toBullet(c.halfExtents));
    c.shapeFrame.setOrigin(toBullet(box->centre * scale));
  } else if (const auto* sphere = std::get_if<SphereShape>(&c.shape)) {
    // A sphere has one radius, so the largest axis decides: radius 0.5 at scale (1, 2, 3) becomes
    // 1.5.
    c.halfExtents = glm::vec3(sphere->radius * maxAbs(scale));
    c.collisionShape = std::make_unique<btSphereShape>(c.halfExtents.x);
    c.shapeFrame.setOrigin(toBullet(sphere->centre * scale));
  } else if (const auto* capsule = std::get_if<CapsuleShape>(&c.shape)) {
    float r = capsule->radius * std::max(std::abs(scale.x), std::abs(scale.z));
    // The height includes both caps, but Bullet wants just the straight part. Radius 0.5 and
    // height 2 leave a cylinder of 1; a height under two radii leaves 0, which is a ball.
    float cylinder = std::max(0.0f, capsule->height * std::abs(scale.y) - 2.0f * r);
    c.halfExtents = glm::vec3(r, cylinder * 0.5f, r);
    c.collisionShape = std::make_unique<btCapsuleShape>(r, cylinder);
    c.shapeFrame.setOrigin(toBullet(capsule->centre * scale));
  } else {
    c.collisionShape = std::make_unique<btScaledBvhTriangleMeshShape>(c.mesh->shape.get(), toBullet(scale));
  }
  // Lets colliderAt get from a child of a body's compound back to its collider.
  c.collisionShape->setUserPointer(&c);
  c.builtScale = scale;
}

void PhysicsWorld::Impl::addObject(ColliderRecord& c) {
  if (c.inWorld) return;
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserIndex(kColliderObject);
    c.object->setUserPointer(&c);
  }
  c.object->setCollisionShape(c.collisionShape.get());
  // An attached collider's own object is placed by hand after its body, so to Bullet it is
  // kinematic.
  bool moves = c.controller || c.body;
  int flags = moves ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object->setCollisionFlags(flags);
  // Bullet refreshes the bounds of active objects by itself, so sleeping static ones cost nothing
  // until they are moved. The state is forced because a plain set can't leave
  // DISABLE_DEACTIVATION, which a collider taken off a body still has.
  c.object->forceActivationState(moves ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  world.addCollisionObject(c.object.get());
  c.inWorld = true;
}

void PhysicsWorld::Impl::removeObject(ColliderRecord& c) {
  if (!c.inWorld) return;
  world.removeCollisionObject(c.object.get());
  c.inWorld = false;
}

// May run before addObject, and creates the object if needed, so that it enters the world with the
// right place and bounds. Setting the interpolation transform as well makes this a jump, with no
// movement in between.
void PhysicsWorld::Impl::placeStandalone(ColliderRecord& c) {
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserIndex(kColliderObject);
    c.object->setUserPointer(&c);
  }
  btTransform t = toBullet(c.pose.position, c.pose.rotation) * c.shapeFrame;
  c.object->setWorldTransform(t);
  c.object->setInterpolationWorldTransform(t);
  if (c.inWorld) world.updateSingleAabb(c.object.get());
}

// The flag keeps a body from being listed again while a rebuild is waiting.
void PhysicsWorld::Impl::markDirty(BodyRecord& b) {
  if (b.dirty) return;
  b.dirty = true;
  dirtyBodies.push_back(b.id);
}

// The list holds ids and not pointers, so a body destroyed in the meantime is simply not found.
// One that was already rebuilt has its flag cleared and is passed over.
void PhysicsWorld::Impl::flush() {
  for (BodyId id : dirtyBodies)
    if (BodyRecord* b = bodies.find(id); b && b->dirty) rebuildBody(*b);
  dirtyBodies.clear();
}

// Moves the separate objects, which are the body's triggers; solids move with the compound. A
// collider with a dirty offset is skipped, since its stored offset is out of date until the
// rebuild.
void PhysicsWorld::Impl::syncAttachedObjects(BodyRecord& b) {
  btTransform objectT = b.objectTransform();
  for (ColliderRecord* c : b.colliders) {
    if (!c->inWorld || c->offsetDirty) continue;
    btTransform t = objectT * c->offset * c->shapeFrame;
    c->object->setWorldTransform(t);
    c->object->setInterpolationWorldTransform(t);
    world.updateSingleAabb(c->object.get());
  }
}

// Builds the body anew from its colliders: offsets, shapes, compound, mass and flags. The body's
// pose stays the same even when its centre of mass moves.
void PhysicsWorld::Impl::rebuildBody(BodyRecord& b) {
  b.dirty = false;
  btTransform objectT = b.objectTransform();
  // Taken before principal changes. For a kinematic body Bullet derives velocity from the step
  // between this pose and the current one, so it must survive the rebuild.
  btTransform previousObjectT = b.rigid->getInterpolationWorldTransform() * b.principal.inverse();

  // Taking the body out drops pairs and contacts made with the old shape; adding it again later
  // runs the pair filter afresh.
  if (b.inWorld) {
    world.removeRigidBody(b.rigid.get());
    b.inWorld = false;
  }
  for (ColliderRecord* c : b.colliders) {
    removeObject(*c);
    c->inCompound = false;
    if (c->offsetDirty) {
      // The collider's place as seen from the body. With no rotation, a body at x 10 and a
      // collider at x 12 give offset x 2.
      c->offset = objectT.inverse() * toBullet(c->pose.position, c->pose.rotation);
      c->offsetDirty = false;
    }
    if (c->pose.scale != c->builtScale) buildShape(*c, c->pose.scale);
  }

  std::vector<ColliderRecord*> solids;
  // Contact response is switched off per object and not per child, so a trigger can't be part of
  // the compound.
  for (ColliderRecord* c : b.colliders)
    if (c->enabled && !c->trigger) solids.push_back(c);

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solids.size()));
  for (ColliderRecord* c : solids) {
    compound->addChildShape(c->offset * c->shapeFrame, c->collisionShape.get());
    c->inCompound = true;
  }

  btTransform principal = btTransform::getIdentity();
  btVector3 inertia(0, 0, 0);
  if (!b.kinematic) {
    if (solids.empty()) {
      // With no solids there is nothing to derive inertia from, and zero would stop Bullet from
      // rotating the body. A mass of 2 gives 0.2 on each axis.
      inertia = btVector3(1, 1, 1) * (0.1f * b.mass);  // a 0.5 m ball's worth
    } else {
      std::vector<btScalar> masses;
      // Shares the mass by volume: 10 over volumes 1 and 3 becomes 2.5 and 7.5. If the volumes add
      // up to 0 the shares are equal, which avoids dividing by zero.
      float total = 0.0f;
      for (ColliderRecord* c : solids) total += volume(*c);
      for (ColliderRecord* c : solids)
        masses.push_back(total > 0.0f ? b.mass * volume(*c) / total : b.mass / static_cast<float>(solids.size()));
      // Bullet wants a body's origin at its centre of mass and its axes along the main inertia
      // axes. Two equal balls at x 0 and x 4 put the origin at x 2, and the loop below moves the
      // children to 2 on either side of it.
      compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
      btTransform toPrincipal = principal.inverse();
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        compound->updateChildTransform(i, toPrincipal * compound->getChildTransform(i), false);
      // The loop passes false to put off the bounds, so they are worked out once here.
      compound->recalculateLocalAabb();
    }
  }

  b.principal = principal;
  // The rigid body gets its new shape before the next line frees the old compound.
  b.rigid->setCollisionShape(solids.empty() ? static_cast<btCollisionShape*>(&b.empty) : compound.get());
  b.compound = std::move(compound);
  b.rigid->setWorldTransform(objectT * principal);
  b.rigid->setInterpolationWorldTransform(previousObjectT * principal);
  b.rigid->setCollisionFlags(b.kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0);
  b.rigid->setMassProps(b.kinematic ? 0.0f : b.mass, inertia);
  // Uses the inertia and the rotation set above, so it comes after both.
  b.rigid->updateInertiaTensor();
  bool gravity = b.useGravity && !b.kinematic;
  // addRigidBody gives a dynamic body the world's gravity unless this flag is set, so the flag
  // must be in place before the body is added.
  b.rigid->setFlags(gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
  if (!gravity) b.rigid->setGravity(btVector3(0, 0, 0));
  world.addRigidBody(b.rigid.get());
  // Bodies never sleep, so Bullet keeps updating the contacts of resting ones, on which the touch
  // events depend.
  b.rigid->forceActivationState(DISABLE_DEACTIVATION);
  b.inWorld = true;

  for (ColliderRecord* c : b.colliders)
    if (c->enabled && c->trigger) addObject(*c);
  // The offsets are clean by now, so the triggers just added get their right place and bounds.
  syncAttachedObjects(b);
}

// Moves a collider to another body, or makes it stand alone when b is null. It keeps its place in
// the world either way.
void PhysicsWorld::Impl::attach(ColliderRecord& c, BodyRecord* b) {
  if (c.body == b) return;
  if (BodyRecord* old = c.body) {
    // Leave the old body at once: its compound refers to our shape.
    if (!c.offsetDirty) {
      // Stores where the body has carried the collider. With a dirty offset the stored pose is
      // already the newer one and is kept.
      btTransform t = old->objectTransform() * c.offset;
      c.pose.position = toGlm(t.getOrigin());
      c.pose.rotation = toGlm(t.getRotation());
    }
    removeObject(c);
    std::erase(old->colliders, &c);
    c.body = nullptr;
    c.offsetDirty = false;
    rebuildBody(*old);
  }
  c.inCompound = false;
  if (b) {
    if (c.mesh) throw PhysicsError("a mesh collider is static level geometry and cannot belong to a rigid body");
    removeObject(c);
    c.body = b;
    // Makes rebuildBody work out the offset from the collider's world pose.
    c.offsetDirty = true;
    b->colliders.push_back(&c);
    rebuildBody(*b);
  } else {
    // A scale set while the collider was attached may not have been built yet.
    if (c.pose.scale != c.builtScale) buildShape(c, c.pose.scale);
    placeStandalone(c);
    if (c.enabled) addObject(c);
  }
}

// Finds the collider behind a Bullet object. A separate object leads straight to its record, while
// a body needs the child index. Null when the body has its empty shape or the index names no
// child.
const ColliderRecord* PhysicsWorld::Impl::colliderAt(const btCollisionObject* object, int childIndex) const {
  if (object->getUserIndex() == kColliderObject) return static_cast<const ColliderRecord*>(object->getUserPointer());
  if (object->getUserIndex() != kBodyObject) return nullptr;
  const auto* b = static_cast<const BodyRecord*>(object->getUserPointer());
  if (object->getCollisionShape() != b->compound.get() || childIndex < 0 ||
      childIndex >= b->compound->getNumChildShapes())
    return nullptr;
  return static_cast<const ColliderRecord*>(b->compound->getChildShape(childIndex)->getUserPointer());
}

// ---- Impl: contact events -----------------------------------------------------------------------

void PhysicsWorld::Impl::gatherTouches() {
  // For a dynamic body this takes the velocity from before the step, since the solver has changed
  // it by now: a ball that lands at 5 metres per second may already read about 0.
  auto velocityOf = [](const ColliderRecord& c) -> glm::vec3 {
    if (c.body) return c.body->kinematic ? toGlm(c.body->rigid->getLinearVelocity()) : toGlm(c.body->velocityBeforeStep);
    if (c.controller) return c.controller->velocity;
    return glm::vec3(0.0f);
  };
  auto dynamic = [](const ColliderRecord& c) { return c.body && !c.body->kinematic; };

  std::vector<Touch> now;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    for (int j = 0; j < manifold->getNumContacts(); ++j) {
      const btManifoldPoint& point = manifold->getContactPoint(j);
      const ColliderRecord* c0 = colliderAt(manifold->getBody0(), point.m_index0);
      const ColliderRecord* c1 = colliderAt(manifold->getBody1(), point.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      bool trigger = c0->trigger || c1->trigger;
      // Bullet keeps contact points for shapes that are close but apart. A gap of 0.005 counts as
      // touching for solids, but a trigger must really be reached.
      if (point.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
      if (!trigger && !dynamic(*c0) && !dynamic(*c1)) continue;
      glm::vec3 normal = toGlm(point.m_normalWorldOnB);  // from body 1 towards body 0
      // Bullet may report a pair in either order. Putting the smaller id first gives the pair the
      // same key in each step, and the normal is turned so that it still points from b towards a.
      if (c1->id < c0->id) {
        std::swap(c0, c1);
        normal = -normal;
      }
      Touch t;
      t.a = c0->id;
      t.b = c1->id;
      t.trigger = trigger;
      t.ownerA = c0->owner;
      t.ownerB = c1->owner;
      t.point = (toGlm(point.getPositionWorldOnA()) + toGlm(point.getPositionWorldOnB())) * 0.5f;
      t.normal = normal;
      // Comes after the swap, so it is the velocity of a as seen from b.
      t.relativeVelocity = velocityOf(*c0) - velocityOf(*c1);
      t.distance = point.getDistance();
      now.push_back(t);
    }
  }
  // Within a pair the smallest distance comes first, so the unique below keeps the deepest point:
  // of -0.02 and 0.005 it keeps -0.02.
  std::sort(now.begin(), now.end(), [](const Touch& x, const Touch& y) {
    if (x.key() != y.key()) return x.key() < y.key();
    return x.distance < y.distance;
  });
  now.erase(std::unique(now.begin(), now.end(), [](const Touch& x, const Touch& y) { return x.key() == y.key(); }),
            now.end());

  events.clear();
  auto emit = [&](const Touch& t, ContactKind kind, bool details) {
    ContactEvent e;
    e.kind = kind;
    e.a = t.a;
    e.b = t.b;
    e.ownerA = t.ownerA;
    e.ownerB = t.ownerB;
    if (details) {
      e.point = t.point;
      e.normal = t.normal;
      e.relativeVelocity = t.relativeVelocity;
    }
    events.push_back(e);
  };
  // Walks two lists sorted by key side by side. A pair only in the old list has ended, one only in
  // the new list has begun. With X and Y before and Y and Z now, X exits, Z enters, and Y gives a
  // stay event if it is a trigger.
  std::size_t i = 0, j = 0;
  while (i < touching.size() || j < now.size()) {
    if (j == now.size() || (i < touching.size() && touching[i].key() < now[j].key())) {
      // Ids and owners come from last step's copy, because a collider may have been destroyed
      // since.
      const Touch& gone = touching[i++];
      emit(gone, gone.trigger ? ContactKind::TriggerExit : ContactKind::CollisionExit, false);
    } else if (i == touching.size() || now[j].key() < touching[i].key()) {
      const Touch& fresh = now[j++];
      emit(fresh, fresh.trigger ? ContactKind::TriggerEnter : ContactKind::CollisionEnter, !fresh.trigger);
    } else {
      if (now[j].trigger) emit(now[j], ContactKind::TriggerStay, false);
      ++i;
      ++j;
    }
  }
  // Already sorted and free of duplicates, as the next step's comparison needs.
  touching = std::move(now);
}

// ---- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float dt) {
  if (!std::isfinite(dt) || dt <= 0.0f) throw PhysicsError("step time must be positive and finite");
  Impl& w = *impl_;
  // Settles pending collider poses first, so that the step runs with the right compounds and
  // masses.
  w.flush();
  w.bodies.forEach([&](BodyRecord& b) {
    if (b.targetPosition || b.targetRotation) {
      btTransform objectT = b.objectTransform();
      // Position and rotation targets can be set separately; the one not set keeps its current
      // value.
      glm::vec3 position = b.targetPosition.value_or(toGlm(objectT.getOrigin()));
      glm::quat rotation = b.targetRotation.value_or(toGlm(objectT.getRotation()));
      btTransform t = toBullet(position, rotation) * b.principal;
      b.rigid->setWorldTransform(t);
      // A kinematic body keeps its old interpolation transform, from which Bullet derives its velocity.
      if (!b.kinematic) b.rigid->setInterpolationWorldTransform(t);
      b.targetPosition.reset();
      b.targetRotation.reset();
      w.world.updateSingleAabb(b.rigid.get());
      w.syncAttachedObjects(b);
    }
    // Saved for gatherTouches, which needs the speed at which bodies met.
    b.velocityBeforeStep = b.rigid->getLinearVelocity();
  });
  // Zero substeps makes Bullet take exactly one step of dt, with no splitting or carrying over, so
  // the caller decides the step length.
  w.world.stepSimulation(dt, 0, dt);
  // The bodies have moved, so their bounds and their triggers must follow before anything is
  // queried.
  w.bodies.forEach([&](BodyRecord& b) {
    w.world.updateSingleAabb(b.rigid.get());
    w.syncAttachedObjects(b);
  });
  w.gatherTouches();
}

// The list is replaced by the next step, so copy what has to last longer.
const std::vector<ContactEvent>& PhysicsWorld::events() const { return impl_->events; }

glm::vec3 PhysicsWorld::gravity() const { return toGlm(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(glm::vec3 gravity) {
  checkVector(gravity, "gravity");
  impl_->world.setGravity(toBullet(gravity));
  // Gravity is also stored per body, so it is set on those that use it; the others keep their
  // zero.
  impl_->bodies.forEach([&](BodyRecord& b) {
    if (b.useGravity && !b.kinematic) b.rigid->setGravity(toBullet(gravity));
  });
}

// ---- colliders ----------------------------------------------------------------------------------

ColliderId PhysicsWorld::createCollider(const ColliderDesc& desc) {
  Impl& w = *impl_;
  Pose pose = checkedPose(desc.pose, "collider pose");
  checkLayer(desc.layer);
  checkShape(desc.shape);
  // The body lookup and the checks around it can throw, so they come before a record exists, and a
  // refused call leaves nothing behind.
  BodyRecord* b = desc.body ? &w.body(desc.body) : nullptr;
  bool mesh = std::holds_alternative<MeshShape>(desc.shape);
  if (b && mesh) throw PhysicsError("a mesh collider is static level geometry and cannot belong to a rigid body");

  auto record = std::make_unique<ColliderRecord>();
  ColliderRecord& c = *record;
  if (mesh) {
    c.mesh = makeMesh(std::get<MeshShape>(desc.shape));
    // The triangles now live in MeshData. The empty MeshShape stays just to tell which kind of
    // shape this is.
    c.shape = MeshShape{};
  } else {
    c.shape = desc.shape;
  }
  c.pose = pose;
  c.trigger = desc.trigger;
  c.enabled = desc.enabled;
  c.layer = desc.layer;
  c.owner = desc.owner;
  c.id = w.colliders.insert(std::move(record));
  // The order matters: placing needs the shape's frame, and an object should enter the world
  // already in place.
  w.buildShape(c, pose.scale);
  w.placeStandalone(c);
  if (b) w.attach(c, b);
  else if (c.enabled) w.addObject(c);
  return c.id;
}

bool PhysicsWorld::destroyCollider(ColliderId id) {
  Impl& w = *impl_;
  ColliderRecord* c = w.colliders.find(id);
  if (!c) return false;
  if (c->controller) throw PhysicsError("cannot destroy a character controller's capsule; destroy the controller");
  if (c->body) w.attach(*c, nullptr);
  // Detaching puts an enabled collider back into the world on its own, so it has to be taken out
  // after that.
  w.removeObject(*c);
  w.colliders.erase(id);
  return true;
}

bool PhysicsWorld::isValid(ColliderId id) const { return impl_->colliders.find(id) != nullptr; }

// A loose collider moves at once, while an attached one waits for flush, so several changes before
// a step cost one rebuild of the body.
void PhysicsWorld::setColliderPose(ColliderId id, const Pose& pose) {
  Impl& w = *impl_;
  ColliderRecord& c = w.plainCollider(id, "set the pose of");
  Pose checked = checkedPose(pose, "collider pose");
  bool sameScale = checked.scale == c.pose.scale;
  if (c.body) {
    if (!c.offsetDirty && sameScale) {
      // Compares places relative to the body. If the body went from x 10 to 15 and its collider
      // from 12 to 17, the offset is still 2 and no rebuild is needed.
      btTransform offset = c.body->objectTransform().inverse() * toBullet(checked.position, checked.rotation);
      if (sameTransform(offset, c.offset)) return;  // the engine syncing a child that simply moved with its body
    }
    c.pose = checked;
    c.offsetDirty = true;
    w.markDirty(*c.body);
    return;
  }
  if (sameScale && samePose(checked.position, checked.rotation, c.pose.position, c.pose.rotation)) return;
  c.pose = checked;
  if (!sameScale) {
    // Remembers whether the collider was in the world, so that a disabled one isn't added by a
    // change of scale.
    bool wasInWorld = c.inWorld;
    w.removeObject(c);
    w.buildShape(c, c.pose.scale);
    w.placeStandalone(c);
    if (wasInWorld) w.addObject(c);
  } else {
    w.placeStandalone(c);
  }
}

Pose PhysicsWorld::colliderPose(ColliderId id) const {
  const ColliderRecord& c = impl_->collider(id);
  Pose pose = c.pose;
  // While the offset is dirty, the stored pose is the newest one set; otherwise the body has
  // carried the collider, and its place follows from the offset.
  if (c.body && !c.offsetDirty) {
    btTransform t = c.body->objectTransform() * c.offset;
    pose.position = toGlm(t.getOrigin());
    pose.rotation = toGlm(t.getRotation());
  }
  return pose;
}

void PhysicsWorld::setColliderShape(ColliderId id, const ColliderShape& shape) {
  Impl& w = *impl_;
  ColliderRecord& c = w.plainCollider(id, "reshape");
  checkShape(shape);
  bool mesh = std::holds_alternative<MeshShape>(shape);
  if (mesh && c.body) throw PhysicsError("a mesh collider is static level geometry and cannot belong to a rigid body");
  bool wasInWorld = c.inWorld;
  w.removeObject(c);
  if (c.body) {
    // Out of the compound first, so the old shape is no longer referenced.
    BodyRecord& b = *c.body;
    bool enabled = c.enabled;
    c.enabled = false;
    w.rebuildBody(b);
    // Restored before the second rebuild, which would otherwise leave the collider out of the
    // body.
    c.enabled = enabled;
    c.shape = shape;
    w.buildShape(c, c.pose.scale);
    w.rebuildBody(b);
    return;
  }
  if (mesh) {
    c.mesh = makeMesh(std::get<MeshShape>(shape));
    c.shape = MeshShape{};
  } else {
    c.shape = shape;
  }
  w.buildShape(c, c.pose.scale);
  // A scaled mesh shape refers to the mesh data, so the data goes only after buildShape has
  // replaced that shape.
  if (!mesh) c.mesh.reset();
  w.placeStandalone(c);
  if (wasInWorld) w.addObject(c);
}

void PhysicsWorld::setTrigger(ColliderId id, bool trigger) {
  Impl& w = *impl_;
  ColliderRecord& c = w.plainCollider(id, "make a trigger of");
  if (c.trigger == trigger) return;
  c.trigger = trigger;
  if (c.body) {
    // Moves the collider between the compound and an object of its own, which also changes how the
    // body's mass is shared.
    w.rebuildBody(*c.body);
  } else if (c.inWorld) {
    w.removeObject(c);  // re-adding re-runs the pair filter and drops stale contacts
    w.addObject(c);
  }
}

bool PhysicsWorld::isTrigger(ColliderId id) const { return impl_->collider(id).trigger; }

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
  Impl& w = *impl_;
  ColliderRecord& c = w.plainCollider(id, "enable or disable");
  if (c.enabled == enabled) return;
  c.enabled = enabled;
  if (c.body) {
    w.rebuildBody(*c.body);
  } else if (enabled) {
    w.placeStandalone(c);
    w.addObject(c);
  } else {
    w.removeObject(c);
  }
}

bool PhysicsWorld::isColliderEnabled(ColliderId id) const { return impl_->collider(id).enabled; }

// A layer is stored without touching Bullet, as the pair filter doesn't look at layers.
void PhysicsWorld::setLayer(ColliderId id, int layer) {
  checkLayer(layer);
  impl_->collider(id).layer = layer;
}

int PhysicsWorld::layer(ColliderId id) const { return impl_->collider(id).layer; }

void PhysicsWorld::setColliderOwner(ColliderId id, void* owner) { impl_->collider(id).owner = owner; }
void* PhysicsWorld::colliderOwner(ColliderId id) const { return impl_->collider(id).owner; }

// A null body handle detaches the collider, which then stays where it is as a static one.
void PhysicsWorld::setColliderBody(ColliderId id, BodyId body) {
  Impl& w = *impl_;
  ColliderRecord& c = w.plainCollider(id, "attach");
  BodyRecord* b = body ? &w.body(body) : nullptr;
  if (b && c.mesh) throw PhysicsError("a mesh collider is static level geometry and cannot belong to a rigid body");
  w.attach(c, b);
}

BodyId PhysicsWorld::colliderBody(ColliderId id) const {
  const ColliderRecord& c = impl_->collider(id);
  return c.body ? c.body->id : BodyId{};
}

// ---- bodies -------------------------------------------------------------------------------------

namespace {
// Zero is refused because Bullet takes a mass of 0 to mean a body that can't be moved.
void checkMass(float mass) {
  if (!std::isfinite(mass) || mass <= 0.0f) throw PhysicsError("mass must be positive and finite");
}
}  // namespace

BodyId PhysicsWorld::createBody(const BodyDesc& desc) {
  Impl& w = *impl_;
  Pose pose = checkedPose(desc.pose, "body pose");
  checkMass(desc.mass);
  auto record = std::make_unique<BodyRecord>();
  BodyRecord& b = *record;
  b.owner = desc.owner;
  b.mass = desc.mass;
  b.useGravity = desc.useGravity;
  b.kinematic = desc.kinematic;
  // Starts with the empty shape and no motion state, so the transforms are set directly below.
  // rebuildBody then fills in inertia and flags and adds the body to the world.
  btRigidBody::btRigidBodyConstructionInfo info(desc.mass, nullptr, &b.empty);
  info.m_angularDamping = 0.05f;
  b.rigid = std::make_unique<btRigidBody>(info);
  b.rigid->setUserIndex(kBodyObject);
  b.rigid->setUserPointer(&b);
  btTransform t = toBullet(pose.position, pose.rotation);
  b.rigid->setWorldTransform(t);
  // Equal transforms keep a kinematic body from getting a velocity out of its first step.
  b.rigid->setInterpolationWorldTransform(t);
  b.id = w.bodies.insert(std::move(record));
  w.rebuildBody(b);
  return b.id;
}

bool PhysicsWorld::destroyBody(BodyId id) {
  Impl& w = *impl_;
  BodyRecord* b = w.bodies.find(id);
  if (!b) return false;
  // A copy, because attach removes entries from the body's own list. The colliders outlive the
  // body as static ones.
  std::vector<ColliderRecord*> attached = b->colliders;
  for (ColliderRecord* c : attached) w.attach(*c, nullptr);
  if (b->inWorld) w.world.removeRigidBody(b->rigid.get());
  b->inWorld = false;
  w.bodies.erase(id);
  return true;
}

bool PhysicsWorld::isValid(BodyId id) const { return impl_->bodies.find(id) != nullptr; }

// A jump: both transforms are set, so no velocity comes from the move. movePosition and
// moveRotation instead wait for the next step and give a kinematic body the matching velocity.
void PhysicsWorld::setBodyPose(BodyId id, glm::vec3 position, glm::quat rotation) {
  Impl& w = *impl_;
  BodyRecord& b = w.body(id);
  checkVector(position, "body position");
  rotation = checkedRotation(rotation, "body pose");
  btTransform current = b.objectTransform();
  // Lets the engine write back an unchanged pose without small rounding errors building up in the
  // body.
  if (samePose(position, rotation, toGlm(current.getOrigin()), toGlm(current.getRotation()))) return;
  btTransform t = toBullet(position, rotation) * b.principal;
  b.rigid->setWorldTransform(t);
  b.rigid->setInterpolationWorldTransform(t);
  if (b.inWorld) w.world.updateSingleAabb(b.rigid.get());
  w.syncAttachedObjects(b);
}

Pose PhysicsWorld::bodyPose(BodyId id) const {
  btTransform t = impl_->body(id).objectTransform();
  return Pose{toGlm(t.getOrigin()), toGlm(t.getRotation()), glm::vec3(1.0f)};
}

void PhysicsWorld::movePosition(BodyId id, glm::vec3 position) {
  checkVector(position, "move target");
  // Just stored until the next step, so the last call before it wins.
  impl_->body(id).targetPosition = position;
}

void PhysicsWorld::moveRotation(BodyId id, glm::quat rotation) {
  BodyRecord& b = impl_->body(id);
  b.targetRotation = checkedRotation(rotation, "move target");
}

glm::vec3 PhysicsWorld::velocity(BodyId id) const { return toGlm(impl_->body(id).rigid->getLinearVelocity()); }

void PhysicsWorld::setVelocity(BodyId id, glm::vec3 velocity) {
  checkVector(velocity, "velocity");
  BodyRecord& b = impl_->body(id);
  // A kinematic body's velocity comes from its movement, so a value set here is ignored.
  if (!b.kinematic) b.rigid->setLinearVelocity(toBullet(velocity));
}

glm::vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  return toGlm(impl_->body(id).rigid->getAngularVelocity());
}

void PhysicsWorld::setAngularVelocity(BodyId id, glm::vec3 velocity) {
  checkVector(velocity, "angular velocity");
  BodyRecord& b = impl_->body(id);
  if (!b.kinematic) b.rigid->setAngularVelocity(toBullet(velocity));
}

float PhysicsWorld::mass(BodyId id) const { return impl_->body(id).mass; }

void PhysicsWorld::setMass(BodyId id, float mass) {
  checkMass(mass);
  BodyRecord& b = impl_->body(id);
  if (b.mass == mass) return;
  b.mass = mass;
  impl_->rebuildBody(b);
}

bool PhysicsWorld::usesGravity(BodyId id) const { return impl_->body(id).useGravity; }

void PhysicsWorld::setUseGravity(BodyId id, bool useGravity) {
  BodyRecord& b = impl_->body(id);
  if (b.useGravity == useGravity) return;
  b.useGravity = useGravity;
  // The rebuild adds the body again, and that is when Bullet decides whether world gravity
  // applies.
  impl_->rebuildBody(b);
}

bool PhysicsWorld::isKinematic(BodyId id) const { return impl_->body(id).kinematic; }

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
  BodyRecord& b = impl_->body(id);
  if (b.kinematic == kinematic) return;
  b.kinematic = kinematic;
  if (kinematic) {
    // Clears the speed the body had as a dynamic one, so it doesn't carry over into the kinematic
    // state.
    b.rigid->setLinearVelocity(btVector3(0, 0, 0));
    b.rigid->setAngularVelocity(btVector3(0, 0, 0));
  }
  impl_->rebuildBody(b);
}

void* PhysicsWorld::bodyOwner(BodyId id) const { return impl_->body(id).owner; }
void PhysicsWorld::setBodyOwner(BodyId id, void* owner) { impl_->body(id).owner = owner; }

// ---- queries ------------------------------------------------------------------------------------

std::optional<RaycastHit> PhysicsWorld::raycast(const RaycastQuery& query) const {
  // Both ray calls go through castRay and differ in this flag; here just the first hit is handed
  // back.
  std::vector<RaycastHit> hits = impl_->castRay(query, false);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const RaycastQuery& query) const {
  return impl_->castRay(query, true);
}

}  // namespace somnia::physics
