/*
 * Serves ray casts and world settings to components by forwarding them to the engine's
 * PhysicsModule. A cast first has the module bring its world up to date, then packs the arguments
 * into a query and turns the owner pointers of each result back into components.
 */
#include "platform/physics/components/physics.h"

#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics_module.h"
#include "platform/physics/components/rigidbody.h"

namespace somnia {

namespace {

physics::RaycastQuery queryOf(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                              QueryTriggers triggers) {
  physics::RaycastQuery q;
  q.origin = origin;
  q.direction = direction;
  q.maxDistance = maxDistance;
  q.layerMask = layerMask;
  q.triggers = triggers == QueryTriggers::Hit ? physics::TriggerHits::Hit : physics::TriggerHits::Ignore;
  return q;
}

// Owners in the world are always the registered components (they leave the world before they go).
RaycastHit hitOf(const physics::RaycastHit& h) {
  RaycastHit hit;
  hit.point = h.point;
  hit.normal = h.normal;
  hit.distance = h.distance;
  hit.collider = static_cast<Collider*>(h.colliderOwner);
  // static_cast checks nothing, so the owner is taken for a Rigidbody only when the hit names a
  // body.
  hit.rigidbody = h.body ? static_cast<Rigidbody*>(h.owner) : nullptr;
  hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &hit.collider->transform();
  return hit;
}

}  // namespace

GameObject& RaycastHit::colliderObject() const { return collider->gameObject(); }

std::optional<RaycastHit> Physics::raycast(Engine& engine, Vec3 origin, Vec3 direction, float maxDistance,
                                           std::uint32_t layerMask, QueryTriggers triggers) {
  PhysicsModule& m = PhysicsModule::of(engine);
  m.prepareQueries();
  auto h = m.world().raycast(queryOf(origin, direction, maxDistance, layerMask, triggers));
  if (!h) return std::nullopt;
  return hitOf(*h);
}

std::vector<RaycastHit> Physics::raycastAll(Engine& engine, Vec3 origin, Vec3 direction, float maxDistance,
                                            std::uint32_t layerMask, QueryTriggers triggers) {
  PhysicsModule& m = PhysicsModule::of(engine);
  m.prepareQueries();
  std::vector<RaycastHit> hits;
  for (const physics::RaycastHit& h :
       m.world().raycastAll(queryOf(origin, direction, maxDistance, layerMask, triggers)))
    hits.push_back(hitOf(h));
  return hits;
}

Vec3 Physics::gravity(Engine& engine) { return PhysicsModule::of(engine).gravity(); }

void Physics::setGravity(Engine& engine, Vec3 gravity) { PhysicsModule::of(engine).setGravity(gravity); }

// Unlike the sync before a cast, this one compares the parameters of every collider, not just the
// watched ones.
void Physics::syncTransforms(Engine& engine) { PhysicsModule::of(engine).syncNow(); }

// Sets one bit per layer: {0, 3} gives 1 | 8 = 9. A repeated layer changes nothing, and an empty
// list gives 0, which selects no layer.
std::uint32_t Physics::layerMask(std::initializer_list<int> layers) {
  std::uint32_t mask = 0;
  for (int l : layers) {
    // Tested before the shift, since shifting a 32-bit value by a negative count or by 32 or more
    // is undefined.
    if (l < 0 || l >= physics::kLayerCount) throw EngineFailure("layer " + std::to_string(l) + " is outside 0..31");
    mask |= 1u << l;
  }
  return mask;
}

}  // namespace somnia
