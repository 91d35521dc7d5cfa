#pragma once
// How the pointer reaches 3D objects: a ray cast into the physics world, installed in the UI module.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/camera.h"

namespace somnia {

class GameObject;

// One collider under a ray, as the physics world reports it.
struct WorldHit {
  GameObject* collider = nullptr;  // the object of the collider that was hit
  GameObject* body = nullptr;      // the object of its rigid body, or the collider's object without one
  float distance = 0;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
};

// Fills `hits` with every collider on the layers of `layerMask` within `maxDistance` along the ray, nearest
// first, triggers included.
using WorldRaycast = std::function<void(const Ray& ray, float maxDistance, std::uint32_t layerMask, std::vector<WorldHit>& hits)>;

}  // namespace somnia
