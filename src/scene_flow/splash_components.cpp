/*
 * Adds the splash sequence's components to the registry, each under its own class name.
 */
#include "scene_flow/splash_components.h"

#include "platform/core/registry.h"
#include "scene_flow/splash_screens.h"

namespace somnia {

void registerSplashComponents(ComponentRegistry& registry) {
  registry.add<VTLoadingEffect>("VTLoadingEffect");
  registry.add<Vantra>("Vantra");
  registry.add<VantraScreenUI>("VantraScreenUI");
}

}  // namespace somnia
