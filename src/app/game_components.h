#pragma once
namespace somnia {
class ComponentRegistry;

// Registers the engine's own component areas (core, physics, audio, animation, render, UI) and their modules,
// in the order the modules run within each phase of the frame.
void registerEngineComponents(ComponentRegistry& registry);

// Registers every component type of the game, area by area, in one fixed order: the engine's areas, then
// scene_flow, progress, gaze, locomotion, triggers, effects. Each area offers its own
// register<Area>Components(ComponentRegistry&); this is the one place that calls them all. Call it before the
// first Engine is made (engines install the modules registered by then). Running it twice changes nothing.
void registerGameComponents(ComponentRegistry& registry);
}  // namespace somnia
