// The pointer's rays into the physics world: every engine's UI module starts with this ray cast.
#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics.h"
#include "platform/ui/ui_module.h"

namespace somnia {

WorldRaycast physicsWorldRaycast(Engine& engine) {
  return [&engine](const Ray& ray, float maxDistance, std::uint32_t layerMask, std::vector<WorldHit>& hits) {
    for (const RaycastHit& h : Physics::raycastAll(engine, ray.origin, ray.direction, maxDistance, layerMask, QueryTriggers::Hit))
      hits.push_back({&h.colliderObject(), &h.gameObject(), h.distance, h.point, h.normal});
  };
}

}  // namespace somnia
