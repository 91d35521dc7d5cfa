#pragma once
namespace somnia {
class ComponentRegistry;
// Lights, camera shake, typewriter text, scripted sound and fades.
void registerEffectsComponents(ComponentRegistry& registry);
}  // namespace somnia
