/*
 * Copies one head orientation to the enabled trackers of an engine. The shared list holds raw
 * pointers, so onDisable must run before a tracker is destroyed.
 */
#include "platform/core/head_tracker.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace somnia {

std::vector<HeadTracker*>& HeadTracker::enabledTrackers() {
  static std::vector<HeadTracker*> list;
  return list;
}

void HeadTracker::onEnable() { enabledTrackers().push_back(this); }
void HeadTracker::onDisable() { std::erase(enabledTrackers(), this); }

void HeadTracker::applyAll(const Engine& engine, const Quat& head) {
  // The list spans all engines in the process, hence the engine comparison.
  for (HeadTracker* h : enabledTrackers())
    if (h->trackRotation && &h->engine() == &engine) h->transform().setLocalRotation(head);
}


}  // namespace somnia
