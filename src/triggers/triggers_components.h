#pragma once
namespace somnia {
class ComponentRegistry;
// Registers the scripted-event components: sensors, instructions, actions, switches, timers, time scale.
void registerTriggersComponents(ComponentRegistry& registry);
}  // namespace somnia
