#pragma once
namespace somnia {
class ComponentRegistry;
// Registers legacy animations and animators, their clip assets, and the animation module.
void registerAnimationComponents(ComponentRegistry& registry);
}  // namespace somnia
