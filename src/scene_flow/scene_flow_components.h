#pragma once
namespace somnia {
class ComponentRegistry;
// Registers scene loaders, the menu level manager and the menus' receivers.
void registerSceneFlowComponents(ComponentRegistry& registry);
}  // namespace somnia
