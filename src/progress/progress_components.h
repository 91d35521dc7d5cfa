#pragma once
namespace somnia {
class ComponentRegistry;

// Registers the visual-filter and gameplay options, the timers, time displays, counters, verdicts and the
// countdown (idempotent).
void registerProgressComponents(ComponentRegistry& registry);
}  // namespace somnia
