#pragma once
namespace somnia {
class ComponentRegistry;
// Registers gaze buttons and rays, look interactions, the gaze pointer.
void registerGazeComponents(ComponentRegistry& registry);
}  // namespace somnia
