#pragma once
// Internal to the physics components: world poses read from transforms, and the conversions to the
// physics layer's types.
#include "platform/core/object.h"
#include "platform/physics/physics_types.h"
#include "platform/render/mesh.h"

namespace somnia::physics_detail {

// Position, rotation and lossy scale in the world, composed without matrices. The same transform
// always gives bit-identical values, so an exact comparison tells whether it moved. The rotation is
// unit only to within float rounding.
struct WorldPose {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 scale{1.0f};
  friend bool operator==(const WorldPose&, const WorldPose&) = default;
};

WorldPose worldPoseOf(const Transform& t);

inline physics::Pose toPose(const WorldPose& p) { return {p.position, p.rotation, p.scale}; }

// Moves a transform to a world position and rotation and returns the pose it now reads back as.
WorldPose placeTransform(Transform& t, Vec3 position, Quat rotation);
WorldPose placeTransform(Transform& t, Vec3 position);

// Whether anything up the hierarchy of `object`, itself included, waits for destruction.
bool beingDestroyed(const GameObject& object);

// The world box around a box given in a frame with this pose (centre and size before scaling).
Bounds worldBox(const WorldPose& frame, Vec3 centre, Vec3 size);

}  // namespace somnia::physics_detail
