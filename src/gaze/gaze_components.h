#pragma once
namespace somnia {
class ComponentRegistry;
// Registers the gaze components written with explicit registration (the others still register themselves
// when the library is linked).
void registerGazeComponents(ComponentRegistry& registry);
}  // namespace somnia
