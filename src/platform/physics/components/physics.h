#pragma once
// Ray casts and world settings for components:
//
//   if (auto hit = Physics::raycast(engine(), eye, transform().forward(), 30.0f)) {
//     hit->gameObject();      // the rigid body's object for a collider of a body, else the collider's
//     hit->colliderObject();  // always the collider's own object
//   }
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/physics_types.h"

namespace somnia {

class Engine;
class Collider;
class Rigidbody;

enum class QueryTriggers { Hit, Ignore };

// Pointers stay valid until the end of the frame.
struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  // facing the ray
  float distance = 0.0f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;   // the collider's rigid body, if any
  Transform* transform = nullptr;   // the rigid body's object, else the collider's

  GameObject& gameObject() const { return transform->gameObject(); }
  GameObject& colliderObject() const;
};

class Physics {
 public:
  static constexpr int kIgnoreRaycastLayer = physics::kIgnoreRaycastLayer;
  static constexpr std::uint32_t kDefaultRaycastLayers = physics::kDefaultRaycastLayers;
  static constexpr std::uint32_t kAllLayers = physics::kAllLayers;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The nearest collider on the ray within maxDistance, on a layer in layerMask. Triggers are hit
  // unless told otherwise; a ray starting inside a box, sphere or capsule does not hit it. A zero
  // direction, a negative length or a non-finite number raise a PhysicsError.
  static std::optional<RaycastHit> raycast(Engine& engine, Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                           std::uint32_t layerMask = kDefaultRaycastLayers,
                                           QueryTriggers triggers = QueryTriggers::Hit);
  // Every collider on the ray, nearest first, one hit each.
  static std::vector<RaycastHit> raycastAll(Engine& engine, Vec3 origin, Vec3 direction,
                                            float maxDistance = kInfinity,
                                            std::uint32_t layerMask = kDefaultRaycastLayers,
                                            QueryTriggers triggers = QueryTriggers::Hit);

  static Vec3 gravity(Engine& engine);
  static void setGravity(Engine& engine, Vec3 gravity);  // kept across scenes
  // Brings the world up to date with every transform now (queries do this once per frame phase).
  static void syncTransforms(Engine& engine);

  static std::uint32_t layerMask(std::initializer_list<int> layers);
};

}  // namespace somnia
