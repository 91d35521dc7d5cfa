/*
 * Tests for a catch every frame but sends the agent a new destination only when the repath timer
 * runs out.
 */
#include "locomotion/chaser.h"

#include "platform/physics/components/nav_mesh.h"

namespace somnia {

NavMeshAgent& Chaser::agent() {
  auto* found = gameObject().getComponent<NavMeshAgent>();
  if (!found) throw MissingReference("\"" + gameObject().path() + "\" has no NavMeshAgent to chase with");
  return *found;
}

void Chaser::update() {
  if (hasCaught_) return;
  const Vec3 prey = target->transform().position();
  const Vec3 here = transform().position();
  // Only x and z count, so a target high above or below is still caught.
  if (glm::distance(Vec2(prey.x, prey.z), Vec2(here.x, here.z)) <= catchDistance) {
    hasCaught_ = true;
    agent().setStopped(true);
    caught->setActive(true);
    return;
  }
  untilRepath_ -= engine().time().deltaTime;
  if (untilRepath_ > 0) return;
  // Restarted even when the agent is off the mesh, so the next try waits a full interval.
  untilRepath_ = repathInterval;
  NavMeshAgent& hunter = agent();
  if (hunter.isOnNavMesh()) hunter.setDestination(prey);  // off the mesh until it is built: try again later
}

}  // namespace somnia
