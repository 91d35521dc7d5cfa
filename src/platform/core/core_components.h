#pragma once
namespace somnia {
class ComponentRegistry;
// Registers the engine core: the head tracker and text assets.
void registerCoreComponents(ComponentRegistry& registry);
}  // namespace somnia
