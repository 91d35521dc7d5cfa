#pragma once
namespace somnia {
class ComponentRegistry;
// Registers cameras, lights, renderers, camera filters, render assets, and the render module.
void registerRenderComponents(ComponentRegistry& registry);
}  // namespace somnia
