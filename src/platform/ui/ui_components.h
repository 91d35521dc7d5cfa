#pragma once
namespace somnia {
class ComponentRegistry;
// Registers on-screen controls, the event system, pointer messages, and the UI modules.
void registerUiComponents(ComponentRegistry& registry);
}  // namespace somnia
