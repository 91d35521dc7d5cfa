/*
 * Creates the colliders and rotations used by the ray cast and rigid body tests. The helpers fill
 * in a ColliderDesc and return the id the world gives it. Positions are in world space even when a
 * body is passed, so a collider's offset is its distance from where that body stands at the time.
 */
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "platform/physics/physics_world.h"

namespace somnia::physics::testing {

inline ColliderId addBox(PhysicsWorld& world, glm::vec3 position, glm::vec3 size, bool trigger = false,
                         BodyId body = {}, void* owner = nullptr, int layer = 0) {
  ColliderDesc d;
  d.shape = BoxShape{glm::vec3(0.0f), size};
  d.pose.position = position;
  d.trigger = trigger;
  d.body = body;
  d.owner = owner;
  d.layer = layer;
  return world.createCollider(d);
}

inline ColliderId addSphere(PhysicsWorld& world, glm::vec3 position, float radius, bool trigger = false,
                            BodyId body = {}, void* owner = nullptr) {
  ColliderDesc d;
  d.shape = SphereShape{glm::vec3(0.0f), radius};
  d.pose.position = position;
  d.trigger = trigger;
  d.body = body;
  d.owner = owner;
  return world.createCollider(d);
}

// A floor whose top is at y = 0.
inline ColliderId addFloor(PhysicsWorld& world, float half = 20.0f) {
  // Sizes are full lengths, so half = 20 gives a floor of 40 x 40 m.
  return addBox(world, glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(2 * half, 1.0f, 2 * half));
}

inline glm::quat rotationX(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)); }
inline glm::quat rotationY(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

}  // namespace somnia::physics::testing
