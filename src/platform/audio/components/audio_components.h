#pragma once
namespace somnia {
class ComponentRegistry;
// Registers audio sources and listeners, audio clip assets, and the audio module.
void registerAudioComponents(ComponentRegistry& registry);
}  // namespace somnia
