#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/physics/physics_types.h"

namespace somnia::physics {

// Collider shapes, in the collider's local space (scaled by the pose's lossy scale).
struct BoxShape {
  glm::vec3 centre{0.0f};
  glm::vec3 size{1.0f};
};
struct SphereShape {
  glm::vec3 centre{0.0f};
  float radius = 0.5f;  // scaled by the largest scale component
};
struct CapsuleShape {  // along the local y axis
  glm::vec3 centre{0.0f};
  float radius = 0.5f;  // scaled by the larger of x and z scale
  float height = 2.0f;  // end to end, at least 2 * radius (smaller reads as a sphere)
};
struct MeshShape {  // static level geometry only: cannot belong to a rigid body
  std::vector<glm::vec3> vertices{};
  std::vector<std::uint32_t> indices{};  // three per triangle
};
using ColliderShape = std::variant<BoxShape, SphereShape, CapsuleShape, MeshShape>;

struct ColliderDesc {
  ColliderShape shape = BoxShape{};
  Pose pose{};
  bool trigger = false;
  bool enabled = true;
  int layer = 0;  // 0-31
  void* owner = nullptr;
  BodyId body{};  // the rigid body this collider moves with, or null for a static collider
};

struct BodyDesc {
  Pose pose{};  // scale is ignored
  float mass = 1.0f;
  bool useGravity = true;
  bool kinematic = false;
  void* owner = nullptr;
};

struct ControllerDesc {
  glm::vec3 position{0.0f};
  glm::vec3 centre{0.0f};  // capsule centre relative to position, in world axes (the capsule stays upright)
  float height = 2.0f;
  float radius = 0.5f;
  float stepOffset = 0.3f;
  float slopeLimit = 45.0f;  // degrees
  float skinWidth = 0.08f;
  int layer = 0;
  bool enabled = true;
  void* owner = nullptr;
};

enum class TriggerHits { Hit, Ignore };

struct RaycastQuery {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // need not be unit length, must not be zero
  float maxDistance = std::numeric_limits<float>::infinity();
  std::uint32_t layerMask = kDefaultRaycastLayers;
  TriggerHits triggers = TriggerHits::Hit;
};

struct RaycastHit {
  ColliderId collider{};
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
  BodyId body{};                   // the collider's rigid body, if any
  void* owner = nullptr;           // the transform owner: the body's owner if there is a body, else colliderOwner
  void* colliderOwner = nullptr;   // the collider's own owner
};

enum class ContactKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

// One event for a pair; the engine delivers it to both sides. a < b by handle order.
// ownerA/ownerB are the colliders' owners as they were when the pair last touched, so an exit can
// be delivered after a collider was destroyed (its handle is then stale).
struct ContactEvent {
  ContactKind kind = ContactKind::TriggerEnter;
  ColliderId a{}, b{};
  void* ownerA = nullptr;
  void* ownerB = nullptr;
  // CollisionEnter only: a contact point, the normal pointing from b towards a, and velocity of a minus velocity of b
  // before the step.
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  glm::vec3 relativeVelocity{0.0f};
};

enum CollisionFlags : std::uint32_t { kCollidedNone = 0, kCollidedSides = 1, kCollidedAbove = 2, kCollidedBelow = 4 };

// Rigid-body dynamics and collision queries over Bullet. Single-threaded; deterministic for a given
// sequence of calls. Every call taking a handle throws PhysicsError if the handle is stale.
class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static constexpr float kDefaultStep = 0.02f;

  // Advances the simulation by dt (> 0) and replaces events() with what happened in this step.
  void step(float dt = kDefaultStep);
  const std::vector<ContactEvent>& events() const;

  glm::vec3 gravity() const;
  void setGravity(glm::vec3 gravity);

  // Colliders.
  ColliderId createCollider(const ColliderDesc& desc);
  bool destroyCollider(ColliderId id);  // false if the handle was already stale
  bool isValid(ColliderId id) const;
  void setColliderPose(ColliderId id, const Pose& pose);
  Pose colliderPose(ColliderId id) const;  // follows the body after a step
  void setColliderShape(ColliderId id, const ColliderShape& shape);
  void setTrigger(ColliderId id, bool trigger);
  bool isTrigger(ColliderId id) const;
  void setColliderEnabled(ColliderId id, bool enabled);
  bool isColliderEnabled(ColliderId id) const;
  void setLayer(ColliderId id, int layer);
  int layer(ColliderId id) const;
  void setColliderOwner(ColliderId id, void* owner);
  void* colliderOwner(ColliderId id) const;
  void setColliderBody(ColliderId id, BodyId body);  // null detaches: the collider becomes static
  BodyId colliderBody(ColliderId id) const;

  // Rigid bodies.
  BodyId createBody(const BodyDesc& desc);
  bool destroyBody(BodyId id);  // its colliders stay, as static colliders
  bool isValid(BodyId id) const;
  void setBodyPose(BodyId id, glm::vec3 position, glm::quat rotation);  // teleports
  Pose bodyPose(BodyId id) const;
  void movePosition(BodyId id, glm::vec3 position);  // applied at the next step
  void moveRotation(BodyId id, glm::quat rotation);  // applied at the next step
  glm::vec3 velocity(BodyId id) const;
  void setVelocity(BodyId id, glm::vec3 velocity);
  glm::vec3 angularVelocity(BodyId id) const;  // radians per second
  void setAngularVelocity(BodyId id, glm::vec3 velocity);
  float mass(BodyId id) const;
  void setMass(BodyId id, float mass);
  bool usesGravity(BodyId id) const;
  void setUseGravity(BodyId id, bool useGravity);
  bool isKinematic(BodyId id) const;
  void setKinematic(BodyId id, bool kinematic);
  void* bodyOwner(BodyId id) const;
  void setBodyOwner(BodyId id, void* owner);

  // Character controllers.
  ControllerId createController(const ControllerDesc& desc);
  bool destroyController(ControllerId id);
  bool isValid(ControllerId id) const;
  ColliderId controllerCollider(ControllerId id) const;  // its capsule, as met in ray hits and events
  // Moves by delta, sliding along what it meets and climbing steps; no gravity. Returns CollisionFlags.
  std::uint32_t move(ControllerId id, glm::vec3 delta);
  // Moves horizontally at velocity (its y is discarded), falling under gravity while not grounded.
  // Returns whether it is grounded afterwards.
  bool simpleMove(ControllerId id, glm::vec3 velocity, float dt);
  bool isGrounded(ControllerId id) const;
  std::uint32_t collisionFlags(ControllerId id) const;  // from the last move
  glm::vec3 controllerVelocity(ControllerId id) const;  // motion of the last simpleMove, per second
  float verticalSpeed(ControllerId id) const;            // accumulated fall speed (negative falling)
  void setControllerPosition(ControllerId id, glm::vec3 position);  // teleports
  glm::vec3 controllerPosition(ControllerId id) const;
  void setControllerEnabled(ControllerId id, bool enabled);
  bool isControllerEnabled(ControllerId id) const;
  // Changes the capsule and limits; position, layer, owner and enabled flag of desc are ignored.
  void setControllerShape(ControllerId id, const ControllerDesc& desc);
  ControllerDesc controllerDesc(ControllerId id) const;
  void setControllerLayer(ControllerId id, int layer);
  void setControllerOwner(ControllerId id, void* owner);

  // Queries. A ray that starts inside a box, sphere or capsule does not hit it; a mesh is a surface,
  // hit wherever the ray crosses a triangle.
  std::optional<RaycastHit> raycast(const RaycastQuery& query) const;
  std::vector<RaycastHit> raycastAll(const RaycastQuery& query) const;  // nearest first

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace somnia::physics
