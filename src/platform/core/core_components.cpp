/*
 * Adds HeadTracker to the given component registry and the text loader to the process-wide asset
 * loader table.
 */
#include "platform/core/core_components.h"

#include "platform/core/registry.h"
#include "platform/core/head_tracker.h"

namespace somnia {

void registerTextLoader();  // assets.cpp

void registerCoreComponents(ComponentRegistry& registry) {
  registry.add<HeadTracker>("HeadTracker");
  registerTextLoader();
}

}  // namespace somnia
