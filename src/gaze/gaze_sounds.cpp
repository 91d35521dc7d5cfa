/*
 * Plays the confirm clip when the process-wide fire count differs from the remembered one, at most
 * once per frame however many buttons fired.
 */
#include "gaze/gaze_sounds.h"

#include "gaze/gaze_button.h"
#include "platform/audio/components/audio_source_component.h"
#include "platform/core/object.h"

namespace somnia {

// Firings before this point stay silent.
void GazeConfirmSound::start() { heard_ = GazeButton::fireCount(); }

void GazeConfirmSound::lateUpdate() {
  if (GazeButton::fireCount() == heard_) return;
  heard_ = GazeButton::fireCount();
  if (AudioSourceComponent* source = gameObject().getComponent<AudioSourceComponent>(); source && confirm)
    source->playOneShot(confirm, volume);
}

}  // namespace somnia
