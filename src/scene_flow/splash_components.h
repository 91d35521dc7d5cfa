#pragma once
namespace somnia {
class ComponentRegistry;
// Registers the splash-screen sequence.
void registerSplashComponents(ComponentRegistry& registry);
}  // namespace somnia
