#pragma once
namespace somnia {
class ComponentRegistry;

// Registers every component type of the game, area by area, in one fixed order. Each area offers its own
// register<Area>Components(ComponentRegistry&); this is the one place that calls them all.
void registerGameComponents(ComponentRegistry& registry);
}  // namespace somnia
