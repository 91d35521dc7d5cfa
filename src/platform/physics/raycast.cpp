// Ray casts: Bullet's broadphase finds the colliders whose bounds the ray crosses; boxes, spheres
// and capsules are then hit exactly here (Bullet's own convex ray cast is iterative, slower and
// rounds box edges by its collision margin); triangle meshes use Bullet's mesh ray test.

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/physics_world_impl.h"

namespace somnia::physics {

namespace {

// The collider pointer is borrowed from the world's slot map and is only used until castRay has
// copied its data out. The distance runs along the unit ray direction, so it is in world units,
// and the normal is in world space.
struct Candidate {
  const ColliderRecord* collider;
  float distance;
  glm::vec3 normal;
};

// Infinity stands for a miss, so hit functions can compare distances with a plain "nearer than"
// and need no separate flag.
constexpr float kNone = std::numeric_limits<float>::infinity();

// Ray against a box centred on the origin; the origin must be outside.
float hitBox(glm::vec3 o, glm::vec3 d, glm::vec3 half, glm::vec3& normal) {
  // Each axis gives the stretch of the ray between two parallel faces. The box is hit where the
  // latest entry comes before the earliest exit. With half extents of 1, origin (-5, 0.5, 0) and
  // direction (1, 0, 0), x gives 4 to 6, y and z don't limit the ray, and the result is 4 with
  // normal (-1, 0, 0).
  float enter = -kNone, exit = kNone;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to a pair of faces never crosses them, and dividing by its component would
    // give huge or NaN values. It misses if it runs outside them; otherwise this axis sets no
    // limit.
    if (std::abs(d[i]) < 1e-12f) {
      if (std::abs(o[i]) > half[i]) return kNone;
      continue;
    }
    float t0 = (-half[i] - o[i]) / d[i], t1 = (half[i] - o[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = i;
    }
    exit = std::min(exit, t1);
  }
  // A non-positive entry also covers a box that lies wholly behind the origin.
  if (axis < 0 || enter > exit || enter <= 0.0f) return kNone;  // missed, or starts inside
  normal = glm::vec3(0.0f);
  normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  return enter;
}

float hitSphere(glm::vec3 o, glm::vec3 d, glm::vec3 centre, float r) {
  glm::vec3 oc = o - centre;
  // The direction must have unit length, which lets the quadratic drop its leading coefficient.
  // From (-5, 0, 0) along x at a unit sphere in the origin, c is 24, b is -5, disc is 1 and the
  // hit is at 4.
  float c = glm::dot(oc, oc) - r * r;
  if (c <= 0.0f) return kNone;  // starts inside
  float b = glm::dot(oc, d);
  float disc = b * b - c;
  // A positive b means the ray is heading away from the centre. Past this line b is negative and
  // disc is below b squared, so the nearer root is in front of the origin.
  if (disc < 0.0f || b > 0.0f) return kNone;
  return -b - std::sqrt(disc);
}

// Capsule along y: straight part from -h to h, radius r.
float hitCapsule(glm::vec3 o, glm::vec3 d, float r, float h, glm::vec3& normal) {
  // The nearest point of the axis segment decides whether the start is inside; a start exactly on
  // the surface counts as inside.
  float along = std::clamp(o.y, -h, h);
  if (glm::length(o - glm::vec3(0, along, 0)) <= r) return kNone;  // starts inside
  float best = kNone;
  float a = d.x * d.x + d.z * d.z;
  // A ray running along y can't cross the side wall, so only the end spheres are tried and the
  // division by a is avoided.
  if (a > 1e-12f) {
    float b = o.x * d.x + o.z * d.z;
    float c = o.x * o.x + o.z * o.z - r * r;
    float disc = b * b - a * c;
    if (disc >= 0.0f) {
      float t = (-b - std::sqrt(disc)) / a;
      float y = o.y + t * d.y;
      // The quadratic describes an endless cylinder, so a hit beyond the straight part is dropped
      // and left to the end spheres.
      if (t > 0.0f && std::abs(y) <= h) {
        best = t;
        normal = glm::vec3(o.x + t * d.x, 0.0f, o.z + t * d.z) / r;
      }
    }
  }
  // Whole spheres can be tested because their inner halves lie within the capsule, so a ray from
  // outside can't reach those before the true surface.
  for (float end : {-h, h}) {
    glm::vec3 centre(0, end, 0);
    float t = hitSphere(o, d, centre, r);
    if (t < best) {
      best = t;
      normal = (o + d * t - centre) / r;
    }
  }
  return best;
}

// Keeps the nearest triangle hit of one mesh. The returned fraction tells Bullet how far the rest
// of the search still has to look.
struct MeshRay : btCollisionWorld::RayResultCallback {
  float fraction = 1.0f;
  btVector3 normal{0, 0, 0};
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    if (result.m_hitFraction >= fraction) return m_closestHitFraction;
    fraction = result.m_hitFraction;
    normal = normalInWorldSpace ? result.m_hitNormalLocal
                                : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    // hasHit() looks at this pointer, so without it testMesh would take every hit for a miss.
    m_collisionObject = result.m_collisionObject;
    m_closestHitFraction = fraction;
    return fraction;
  }
};

// Bullet calls process() for objects whose bounds the ray crosses. Accepted colliders go through
// test() or testMesh(), and keep() collects the hits: every one when all is set, otherwise just
// the closest so far.
struct RayCaster : btBroadphaseRayCallback {
  const PhysicsWorld::Impl& world;
  std::uint32_t mask;
  bool hitTriggers;
  bool all;
  glm::vec3 origin, direction;
  float length;
  std::vector<Candidate> hits;

  RayCaster(const PhysicsWorld::Impl& w, const RaycastQuery& q, glm::vec3 unitDirection, float rayLength, bool keepAll)
      : world(w),
        mask(q.layerMask),
        hitTriggers(q.triggers == TriggerHits::Hit),
        all(keepAll),
        origin(q.origin),
        direction(unitDirection),
        length(rayLength) {
    // Bullet's tree walk reads these base class fields, so they must be filled in before rayTest.
    // A zero component gets a very large inverse instead of a division by zero.
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = length;
  }

  float limit() const { return all || hits.empty() ? length : hits.front().distance; }

  bool accepts(const ColliderRecord& c) const {
    // The layer is a bit number and must be 0 to 31 for the shift to be valid: layer 3 passes a
    // mask of 8 but not one of 4.
    return c.enabled && ((mask >> c.layer) & 1u) && (hitTriggers || !c.trigger);
  }

  void keep(const ColliderRecord& c, float distance, glm::vec3 normal) {
    // Written as a negation so that a NaN distance is rejected too.
    if (!(distance <= limit())) return;
    if (all) hits.push_back({&c, distance, normal});
    else hits.assign(1, {&c, distance, normal});
  }

  // Turns the ray into the shape's own frame, where the shape is centred and aligned with the
  // axes. The transform must be free of scale, so that distances found there also hold in the
  // world; size comes from halfExtents.
  void test(const ColliderRecord& c, const btTransform& t) {
    glm::quat rotation = toGlm(t.getRotation());
    glm::quat inverse = glm::conjugate(rotation);
    glm::vec3 o = inverse * (origin - toGlm(t.getOrigin()));
    glm::vec3 d = inverse * direction;
    glm::vec3 normal(0.0f);
    float distance = kNone;
    if (std::holds_alternative<BoxShape>(c.shape)) {
      distance = hitBox(o, d, c.halfExtents, normal);
    } else if (std::holds_alternative<SphereShape>(c.shape)) {
      distance = hitSphere(o, d, glm::vec3(0.0f), c.halfExtents.x);
      // After a miss this normal is meaningless, but the check before keep() discards it.
      normal = (o + d * distance) / c.halfExtents.x;
    } else if (std::holds_alternative<CapsuleShape>(c.shape)) {
      distance = hitCapsule(o, d, c.halfExtents.x, c.halfExtents.y, normal);
    }
    if (distance != kNone) keep(c, distance, glm::normalize(rotation * normal));
  }

  void testMesh(const ColliderRecord& c, const btCollisionObject* object) {
    // The mesh is searched only up to the closest hit so far. Bullet's fraction is relative to
    // this reach, so it is multiplied back below: 0.25 of a reach of 20 is a distance of 5.
    float reach = limit();
    btTransform from(btQuaternion::getIdentity(), toBullet(origin));
    btTransform to(btQuaternion::getIdentity(), toBullet(origin + direction * reach));
    MeshRay ray;
    btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(object), object->getCollisionShape(),
                                    object->getWorldTransform(), ray);
    if (!ray.hasHit()) return;
    // A scaled mesh reports its unscaled triangle's normal.
    btVector3 normal = object->getWorldTransform().getBasis() *
                       ((object->getWorldTransform().getBasis().transpose() * ray.normal) / toBullet(c.builtScale));
    // Dividing by the scale tilts the normal correctly but changes its length, and a zero vector
    // can't be normalised.
    if (normal.length2() > 0) normal.normalize();
    keep(c, ray.fraction * reach, toGlm(normal));
  }

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // A body is one Bullet object for several colliders, so its compound's children are tested one
    // by one to learn which collider was hit.
    if (object->getUserIndex() == kBodyObject) {
      const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
      if (object->getCollisionShape() != body->compound.get()) return true;
      const btTransform& bodyT = object->getWorldTransform();
      for (int i = 0; i < body->compound->getNumChildShapes(); ++i) {
        const auto* c = static_cast<const ColliderRecord*>(body->compound->getChildShape(i)->getUserPointer());
        if (accepts(*c)) test(*c, bodyT * body->compound->getChildTransform(i));
      }
      return true;
    }
    const auto* c = static_cast<const ColliderRecord*>(object->getUserPointer());
    if (!accepts(*c)) return true;
    if (c->mesh) testMesh(*c, object);
    else test(*c, object->getWorldTransform());
    return true;
  }
};

}  // namespace

std::vector<RaycastHit> PhysicsWorld::Impl::castRay(const RaycastQuery& query, bool all) const {
  checkVector(query.origin, "ray origin");
  checkVector(query.direction, "ray direction");
  if (std::isnan(query.maxDistance) || query.maxDistance < 0.0f)
    throw PhysicsError("ray length must not be negative or NaN");
  float directionLength = glm::length(query.direction);
  if (!(directionLength > 1e-12f)) throw PhysicsError("ray direction is zero");
  // Pending changes must reach Bullet first, or the ray would meet outdated shapes.
  const_cast<Impl*>(this)->flush();
  if (world.getNumCollisionObjects() == 0) return {};

  // An endless ray stops just past the farthest corner of everything in the world.
  glm::vec3 direction = query.direction / directionLength;
  btVector3 low, high;
  broadphase.getBroadphaseAabb(low, high);
  glm::vec3 far = glm::max(glm::abs(toGlm(low) - query.origin), glm::abs(toGlm(high) - query.origin));
  // With bounds from -10 to 10 on each axis and the origin at 0, the farthest corner is about 17.3
  // away and the ray is cut at 18.3. This also turns an infinite maxDistance into a finite end
  // point.
  float length = std::min(query.maxDistance, glm::length(far) + 1.0f);
  if (!(length > 0.0f)) return {};

  RayCaster caster(*this, query, direction, length, all);
  const_cast<btDbvtBroadphase&>(broadphase).rayTest(toBullet(query.origin), toBullet(query.origin + direction * length),
                                                    caster);

  auto& hits = caster.hits;
  // Ordering equal distances by id makes the result independent of the order in which the
  // broadphase visits objects.
  std::sort(hits.begin(), hits.end(), [](const Candidate& x, const Candidate& y) {
    if (x.distance != y.distance) return x.distance < y.distance;
    return x.collider->id < y.collider->id;
  });
  std::vector<RaycastHit> result;
  std::vector<const ColliderRecord*> seen;
  for (const Candidate& h : hits) {
    // The hits are sorted, so the first one seen for a collider is its nearest.
    if (std::find(seen.begin(), seen.end(), h.collider) != seen.end()) continue;  // one hit per collider
    seen.push_back(h.collider);
    RaycastHit hit;
    hit.collider = h.collider->id;
    hit.distance = h.distance;
    hit.point = query.origin + direction * h.distance;
    hit.normal = h.normal;
    hit.colliderOwner = h.collider->owner;
    if (h.collider->body) {
      hit.body = h.collider->body->id;
      hit.owner = h.collider->body->owner;
    } else {
      hit.owner = h.collider->owner;
    }
    result.push_back(hit);
  }
  return result;
}

}  // namespace somnia::physics
