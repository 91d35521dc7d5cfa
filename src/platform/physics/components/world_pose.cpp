/*
 * Composes world poses by walking up the parents, and derives from them the read-back after a
 * placement and world-space boxes.
 */
#include "platform/physics/components/world_pose.h"

#include <cmath>

namespace somnia::physics_detail {

WorldPose worldPoseOf(const Transform& t) {
  WorldPose p{t.localPosition(), t.localRotation(), t.localScale()};
  // Every sync reads every collider's pose: no normalising here (local rotations are unit already, and
  // the physics layer normalises what it is given).
  for (const Transform* parent = t.parent(); parent; parent = parent->parent()) {
    // Scale, then rotate, then translate: under an unrotated parent at x = 10 with scale 2, a
    // local x of 1 becomes 12.
    p.position = parent->localPosition() + parent->localRotation() * (parent->localScale() * p.position);
    p.rotation = parent->localRotation() * p.rotation;
    p.scale = parent->localScale() * p.scale;
  }
  return p;
}

WorldPose placeTransform(Transform& t, Vec3 position, Quat rotation) {
  t.setPosition(position);
  t.setRotation(rotation);
  return worldPoseOf(t);
}

WorldPose placeTransform(Transform& t, Vec3 position) {
  t.setPosition(position);
  return worldPoseOf(t);
}

bool beingDestroyed(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (o->destroyRequested()) return true;
  return false;
}

Bounds worldBox(const WorldPose& frame, Vec3 centre, Vec3 size) {
  // A mirrored (negative) scale must still give positive half sizes.
  Vec3 half = glm::abs(size * frame.scale) * 0.5f;
  glm::mat3 r = glm::mat3_cast(glm::normalize(frame.rotation));
  Vec3 extents{0.0f};
  // Each rotated axis adds its absolute reach: half sizes (2, 1, 1) turned 90 degrees about z give
  // extents (1, 2, 1).
  for (int axis = 0; axis < 3; ++axis) extents += glm::abs(r[axis]) * half[axis];
  return {frame.position + frame.rotation * (centre * frame.scale), extents};
}

}  // namespace somnia::physics_detail
