/*
 * Casts a ray each frame and passes the marked object it hits, or null, to moveTo, which moves the
 * rayed flag from the old object's emissions to the new one's.
 */
#include "gaze/interaction_ray.h"

#include <cmath>

#include "platform/physics/components/physics.h"

namespace somnia {


void InteractionRay::update() {
  GameObject* next = nullptr;
  if (std::isfinite(rayLength) && rayLength > 0)
    if (auto hit = Physics::raycast(engine(), transform().position(), transform().forward(), rayLength,
                                    Physics::kDefaultRaycastLayers, QueryTriggers::Ignore)) {
      GameObject& object = hit->colliderObject();
      if (object.getComponent<InteractObject>()) next = &object;
    }
  moveTo(next);
}

void InteractionRay::onDisable() { moveTo(nullptr); }

void InteractionRay::moveTo(GameObject* next) {
  // A null next still goes on while emissions_ has entries: current_ may have become null through
  // destruction, and the list must be emptied.
  if (next == current_.get() && (next || emissions_.empty())) return;
  for (const Ref<RaycastEmission>& e : emissions_)
    if (e) e->rayed = false;
  emissions_.clear();
  current_ = next;
  if (!next) return;
  for (RaycastEmission* e : next->getComponents<RaycastEmission>()) {
    e->rayed = true;
    emissions_.emplace_back(e);
  }
}

}  // namespace somnia
