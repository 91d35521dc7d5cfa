#pragma once
namespace somnia {
class ComponentRegistry;
// Registers the scene-flow components written with explicit registration (the others still register
// themselves when the library is linked).
void registerSceneFlowComponents(ComponentRegistry& registry);
}  // namespace somnia
