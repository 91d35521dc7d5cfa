#pragma once
// The sound of a choice: GazeConfirmSound sits on the player rig's reticle (with an AudioSource) and plays
// its clip once whenever a gaze button fires, in whichever menu. The rig outlives the menus it looks at, so
// the sound is heard even when the button's own menu hides itself. (The tick while a bar fills is the
// bar's own looping AudioSource: it plays while the bar is shown.)
//
//   - name: Crosshair
//     components:
//       - type: AudioSource
//         playOnAwake: false
//       - type: GazeConfirmSound
//         confirm: sounds/menu_confirm.ogg
#include "platform/audio/components/audio_clip_asset.h"
#include "platform/core/registry.h"

namespace somnia {

class GazeConfirmSound : public Component {
 public:
  Asset<AudioClipAsset> confirm;
  float volume = 0.8f;

  void start() override;
  void lateUpdate() override;

  static void describe(TypeBuilder<GazeConfirmSound>& t) {
    t.field("confirm", &GazeConfirmSound::confirm).field("volume", &GazeConfirmSound::volume);
  }

 private:
  unsigned long heard_ = 0;  // the gaze buttons' fire count already answered
};

}  // namespace somnia
