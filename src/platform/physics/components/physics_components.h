#pragma once
namespace somnia {
class ComponentRegistry;
// Registers colliders, bodies, character controllers, navigation, and the physics module.
void registerPhysicsComponents(ComponentRegistry& registry);
}  // namespace somnia
