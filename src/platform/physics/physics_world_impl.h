#pragma once

// Internal to somnia_physics: the state behind PhysicsWorld, shared by its source files.

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/checks.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/slot_map.h"

namespace somnia::physics {

inline btVector3 toBullet(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBullet(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform toBullet(glm::vec3 position, glm::quat rotation) {
  return btTransform(toBullet(rotation), toBullet(position));
}

// What a Bullet collision object's user index says it stands for.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

struct BodyRecord;
struct ControllerRecord;

struct MeshData {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::unique_ptr<btBvhTriangleMeshShape> shape;  // unscaled; colliders wrap it in a scaled shape
};

struct ColliderRecord {
  ColliderId id;
  ColliderShape shape;  // for a mesh, the vertex lists are moved into mesh and left empty here
  Pose pose;            // world pose as last set; for an attached collider see offset
  bool trigger = false;
  bool enabled = true;
  int layer = 0;
  void* owner = nullptr;
  BodyRecord* body = nullptr;
  ControllerRecord* controller = nullptr;

  // Attached colliders: the collider's frame in the body's object frame. Worked out lazily from
  // pose and the body pose (see offsetDirty) so the engine may sync either first.
  btTransform offset = btTransform::getIdentity();
  bool offsetDirty = false;

  std::unique_ptr<MeshData> mesh;
  std::unique_ptr<btCollisionShape> collisionShape;  // sized for builtScale
  glm::vec3 builtScale{1.0f};
  // Exact size at builtScale, for ray casts: box half extents; sphere radius in x; capsule radius in
  // x and half its straight part in y.
  glm::vec3 halfExtents{0.0f};
  btTransform shapeFrame = btTransform::getIdentity();  // the shape in the collider's frame (its centre)
  // Own collision object: used when static, a trigger on a body, or a controller's capsule.
  std::unique_ptr<btCollisionObject> object;
  bool inWorld = false;     // object is in the Bullet world
  bool inCompound = false;  // shape is a child of the body's compound
};

struct BodyRecord {
  BodyId id;
  void* owner = nullptr;
  float mass = 1.0f;
  bool useGravity = true;
  bool kinematic = false;
  std::vector<ColliderRecord*> colliders;  // attached, in attach order
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::unique_ptr<btRigidBody> rigid;
  btTransform principal = btTransform::getIdentity();  // centre of mass frame in the object frame
  std::optional<glm::vec3> targetPosition;
  std::optional<glm::quat> targetRotation;
  bool dirty = false;  // compound, mass or membership need rebuilding
  bool inWorld = false;
  btVector3 velocityBeforeStep{0, 0, 0};

  btTransform objectTransform() const { return rigid->getWorldTransform() * principal.inverse(); }
};

struct ControllerRecord {
  ControllerId id;
  ControllerDesc desc;  // desc.position is the current position
  ColliderRecord* collider = nullptr;
  bool grounded = false;
  float verticalSpeed = 0.0f;
  glm::vec3 velocity{0.0f};
  std::uint32_t flags = kCollidedNone;
};

// A collider pair touching after a step.
struct Touch {
  ColliderId a, b;
  bool trigger = false;
  void* ownerA = nullptr;
  void* ownerB = nullptr;
  glm::vec3 point{0.0f}, normal{0.0f}, relativeVelocity{0.0f};
  float distance = 0.0f;
  auto key() const { return std::tie(a, b, trigger); }
};

// Decides which broadphase pairs get a narrowphase: physical contacts need a dynamic body, trigger
// overlaps need something that moves, and colliders of one body never meet each other.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  PairFilter pairFilter;  // before the broadphase, whose pair cache points at it
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

  SlotMap<ColliderRecord, ColliderId> colliders;
  SlotMap<BodyRecord, BodyId> bodies;
  SlotMap<ControllerRecord, ControllerId> controllers;
  std::vector<BodyId> dirtyBodies;
  std::vector<Touch> touching;  // sorted by key
  std::vector<ContactEvent> events;

  ColliderRecord& collider(ColliderId id) const;
  BodyRecord& body(BodyId id) const;
  ControllerRecord& controller(ControllerId id) const;
  ColliderRecord& plainCollider(ColliderId id, const char* action) const;  // not a controller's capsule

  // Shapes and membership.
  void buildShape(ColliderRecord& c, glm::vec3 scale);
  void addObject(ColliderRecord& c);
  void removeObject(ColliderRecord& c);
  void placeStandalone(ColliderRecord& c);  // static collider: object transform from pose
  void markDirty(BodyRecord& b);
  void rebuildBody(BodyRecord& b);
  void syncAttachedObjects(BodyRecord& b);  // moves trigger objects of a body with it
  void attach(ColliderRecord& c, BodyRecord* b);
  void flush();

  // Queries.
  std::vector<RaycastHit> castRay(const RaycastQuery& query, bool all) const;
  const ColliderRecord* colliderAt(const btCollisionObject* object, int childIndex) const;

  // Events.
  void gatherTouches();

  // Character controller (character_controller.cpp).
  std::uint32_t moveController(ControllerRecord& c, glm::vec3 delta);
  void placeController(ControllerRecord& c);
};

}  // namespace somnia::physics
