#pragma once
// Colliders: the shapes scene objects have in the physics world. A collider is in the world while it
// is enabled and its object is active in the hierarchy; it belongs to the nearest Rigidbody up the
// hierarchy (itself included) and is static level geometry without one.
//
//   components:
//     - type: BoxCollider
//       isTrigger: true
//       center: [0, 1, 0]
//       size: [2, 2, 2]
#include <optional>

#include "platform/core/registry.h"
#include "platform/physics/components/world_pose.h"
#include "platform/physics/navigation.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"

namespace somnia {

class Collider;
class PhysicsModule;
class Rigidbody;

// What a component learns of a collision: the other side and the contact.
struct Collision {
  Collider* collider = nullptr;     // the other collider
  Rigidbody* rigidbody = nullptr;   // its rigid body, if it has one
  GameObject* gameObject = nullptr; // the other collider's object
  Transform* transform = nullptr;   // the other rigid body's object, else the other collider's
  // Enter only: where they touch, the normal pointing from the other side towards this one, and the
  // other side's velocity minus this side's (before the step).
  Vec3 contactPoint{0.0f};
  Vec3 normal{0.0f};
  Vec3 relativeVelocity{0.0f};
};

class Collider : public Component {
 public:
  static constexpr const char* kRefWhat = "collider";

  // A trigger reports overlaps (enter, stay, exit) and blocks nothing. May change at run time.
  bool isTrigger = false;

  // The rigid body this collider moves with: the nearest enabled Rigidbody up the hierarchy.
  Rigidbody* attachedRigidbody() const;
  // The box around the collider in the world.
  virtual Bounds bounds() const = 0;
  int layer() const { return gameObject().layer(); }
  // In the physics world now (enabled, active, and with a usable shape).
  bool inWorld() const { return static_cast<bool>(worldId()); }

  void onEnable() override;
  void onDisable() override;

 protected:
  template <class T>
  static void describeCollider(TypeBuilder<T>& t) {
    t.field("isTrigger", &Collider::isTrigger);
  }

  // How the collider stands in the world. Shape colliders use these; the character controller
  // replaces them with its own.
  virtual void enterWorld(PhysicsModule& m);
  virtual void leaveWorld(PhysicsModule& m);
  virtual void syncWorld(PhysicsModule& m, bool reattach);
  virtual void forgetWorld();  // the world went away with its scene
  virtual physics::ColliderId worldId() const { return id_; }
  // Whether the trigger flag or the shape differ from what the world has.
  bool parametersChanged() const { return isTrigger != seenTrigger_ || shapeChanged(); }

  // Shape colliders: the shape in the collider's frame (false when there is none to build), whether
  // the parameters changed since `rememberShape`, and the collider's frame given its object's pose.
  virtual bool currentShape(physics::ColliderShape& out) const = 0;
  virtual bool shapeChanged() const = 0;
  virtual void rememberShape() = 0;
  virtual physics::Pose framePose(const physics_detail::WorldPose& object) const {
    return physics_detail::toPose(object);
  }
  virtual bool canBelongToBody() const { return true; }
  virtual bool followsMeshes() const { return false; }  // its shape changes with a mesh's edits
  virtual void addNavGeometry(physics::NavGeometry&) const {}

  void reportProblem(const std::string& what) const;  // logged once per distinct text
  void watchMe(PhysicsModule& m);  // out of the world: its parameters are compared at every query
  PhysicsModule* registeredModule() const { return module_; }
  physics_detail::WorldPose objectPose() const { return physics_detail::worldPoseOf(transform()); }

 private:
  friend class PhysicsModule;
  void createInWorld(PhysicsModule& m);

  PhysicsModule* module_ = nullptr;  // while registered
  size_t slot_ = 0;
  Collider* nextOnObject_ = nullptr;  // the module's list of the registered colliders of one object
  bool watched_ = false;
  physics::ColliderId id_{};
  Rigidbody* body_ = nullptr;
  physics_detail::WorldPose seenPose_{};
  bool seenTrigger_ = false;
  int seenLayer_ = 0;
  mutable std::string lastProblem_;
};

class BoxCollider : public Collider {
 public:
  Vec3 center{0.0f};
  Vec3 size{1.0f};

  Bounds bounds() const override;
  // Left unset by the scene, or added by code: fitted to the object's renderer when it wakes.
  void awake() override;

  static void describe(TypeBuilder<BoxCollider>& t) {
    describeCollider(t);
    t.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
    // A scene file writing center or size is told apart from one leaving both out (fitted like code's).
    t.afterLoad([](BoxCollider& self, const std::vector<std::string>& given) {
      for (const std::string& name : given)
        if (name == "center" || name == "size") self.sizeGiven_ = true;
    });
  }

 private:
  bool currentShape(physics::ColliderShape& out) const override;
  bool shapeChanged() const override { return center != builtCenter_ || size != builtSize_; }
  void rememberShape() override {
    builtCenter_ = center;
    builtSize_ = size;
  }
  void addNavGeometry(physics::NavGeometry& g) const override;
  Vec3 builtCenter_{0.0f}, builtSize_{1.0f};
  bool sizeGiven_ = false;  // the scene file wrote center or size
};

class SphereCollider : public Collider {
 public:
  Vec3 center{0.0f};
  float radius = 0.5f;  // scaled by the largest component of the lossy scale

  Bounds bounds() const override;

  static void describe(TypeBuilder<SphereCollider>& t) {
    describeCollider(t);
    t.field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
  }

 private:
  bool currentShape(physics::ColliderShape& out) const override;
  bool shapeChanged() const override { return center != builtCenter_ || radius != builtRadius_; }
  void rememberShape() override {
    builtCenter_ = center;
    builtRadius_ = radius;
  }
  Vec3 builtCenter_{0.0f};
  float builtRadius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  enum class Direction { X, Y, Z };
  Vec3 center{0.0f};
  float radius = 0.5f;
  float height = 2.0f;  // end to end, along `direction`
  Direction direction = Direction::Y;

  Bounds bounds() const override;

  static void describe(TypeBuilder<CapsuleCollider>& t) {
    describeCollider(t);
    t.field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .enumField("direction", &CapsuleCollider::direction,
                   {{"X", Direction::X}, {"Y", Direction::Y}, {"Z", Direction::Z}});
  }

 private:
  bool currentShape(physics::ColliderShape& out) const override;
  bool shapeChanged() const override;
  void rememberShape() override;
  physics::Pose framePose(const physics_detail::WorldPose& object) const override;
  Vec3 builtCenter_{0.0f};
  float builtRadius_ = 0.5f, builtHeight_ = 2.0f;
  Direction builtDirection_ = Direction::Y;
};

// Static level geometry: triangles of `mesh`, or of the object's MeshFilter when no mesh is given.
// Never moves with a rigid body.
class MeshCollider : public Collider {
 public:
  MeshRef mesh;

  // The mesh in use: the parameter's, else the MeshFilter's; null when there is none.
  Mesh* sharedMesh() const;
  Bounds bounds() const override;

  static void describe(TypeBuilder<MeshCollider>& t) {
    describeCollider(t);
    t.field("mesh", &MeshCollider::mesh);
  }

 private:
  bool currentShape(physics::ColliderShape& out) const override;
  bool shapeChanged() const override;
  void rememberShape() override;
  bool canBelongToBody() const override { return false; }
  bool followsMeshes() const override { return true; }
  void addNavGeometry(physics::NavGeometry& g) const override;
  const std::shared_ptr<Mesh>& meshInUse() const;
  std::shared_ptr<Mesh> builtMesh_;  // held, so that a new mesh can never take its address
  unsigned long builtVersion_ = 0;
};

}  // namespace somnia
