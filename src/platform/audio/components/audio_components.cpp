/*
 * Ties the audio layer to an engine's registry: two component types under their names, the loader
 * for clip assets, and a factory that gives the engine it is called with its own AudioModule.
 */
#include "platform/audio/components/audio_components.h"

#include "platform/core/registry.h"
#include "platform/audio/components/audio_listener.h"
#include "platform/audio/components/audio_module.h"
#include "platform/audio/components/audio_source_component.h"

namespace somnia {

void registerAudioClipLoader();  // audio_clip_asset.cpp

void registerAudioComponents(ComponentRegistry& registry) {
  registry.add<AudioListener>("AudioListener");
  registry.add<AudioSourceComponent>("AudioSource");
  registerAudioClipLoader();
  registry.addModule("audio", [](Engine& e) { e.addModule(std::make_unique<AudioModule>(e)); });
}

}  // namespace somnia
