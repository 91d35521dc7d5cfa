#pragma once
namespace somnia {
class ComponentRegistry;
// Registers the visual-filter and gameplay options.
void registerProgressComponents(ComponentRegistry& registry);
}  // namespace somnia
