/*
 * Enters the listener in the engine's AudioModule while it is enabled; without that module both
 * calls do nothing.
 */
#include "platform/audio/components/audio_listener.h"

#include "platform/audio/components/audio_module.h"

namespace somnia {

void AudioListener::onEnable() {
  if (auto* m = engine().module<AudioModule>()) m->add(*this);
}

void AudioListener::onDisable() {
  if (auto* m = engine().module<AudioModule>()) m->remove(*this);
}


}  // namespace somnia
