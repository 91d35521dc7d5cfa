/*
 * Counts down per message received, not per frame; an object listed in both lists ends up hidden.
 */
#include "scene_flow/object_receivers.h"

namespace somnia {


void ACTIVE_ACTION_VELK::active_action() {
  timeLeft -= engine().time().deltaTime;
  if (!(timeLeft < 0)) return;
  // Empty entries are skipped.
  for (const ObjectRef& o : objectToShow)
    if (o) o->setActive(true);
  for (const ObjectRef& o : objectToHide)
    if (o) o->setActive(false);
}

}  // namespace somnia
