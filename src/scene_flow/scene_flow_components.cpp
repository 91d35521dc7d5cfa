/*
 * Adds the scene-flow types to the registry, each one here under its own class name. The loaders
 * come from registerSceneLoaders instead, because there several type names can share one class and
 * differ only in their table row.
 */
#include "scene_flow/scene_flow_components.h"

#include "platform/core/registry.h"
#include "scene_flow/level_manager.h"
#include "scene_flow/message_on_show.h"
#include "scene_flow/object_receivers.h"
#include "scene_flow/scene_loaders.h"

namespace somnia {

void registerSceneFlowComponents(ComponentRegistry& registry) {
  registry.add<QRV_LevelManager>("QRV_LevelManager");
  registry.add<Quit>("Quit");
  registry.add<DisplayLevel>("DisplayLevel");
  registry.add<DisplayLevelMenu>("DisplayLevelMenu");
  registry.add<DisplayFilterMenu>("DisplayFilterMenu");
  registry.add<ValideEndGame>("ValideEndGame");
  registry.add<ACTIVE_ACTION_VELK>("ACTIVE_ACTION_VELK");
  registerSceneLoaders(registry);
  registry.add<MessageOnShow>("MessageOnShow");
}

}  // namespace somnia
