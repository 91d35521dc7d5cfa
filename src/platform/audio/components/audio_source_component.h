#pragma once
// The AudioSource component: plays a clip from its object's position, with one-shots on top, and streams its
// main clip through the filters of its object's components.
#include <memory>

#include "platform/audio/audio_source.h"
#include "platform/audio/components/audio_clip_asset.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace somnia {

class AudioFilterChain;
class AudioModule;

// Registered as "AudioSource". Field writes (volume, pitch, loop, mute, clip, ...) reach the mixer at the next
// play call or in the audio module's pass at the end of the frame, whichever comes first.
class AudioSourceComponent : public Component {
 public:
  Asset<AudioClipAsset> clip;
  float volume = 1.0f;        // 0..1
  float pitch = 1.0f;         // playback speed, 0..8
  bool loop = false;
  bool playOnAwake = true;    // play whenever the component is enabled on an active object (before the frame's mix)
  bool mute = false;
  float spatialBlend = 0.0f;  // 0 = plain 2D, 1 = fully 3D
  float minDistance = 1.0f;
  float maxDistance = 500.0f;

  AudioSourceComponent();
  ~AudioSourceComponent() override;

  // Each logs a warning and does nothing while the component is disabled or its object inactive.
  void play();
  void playDelayed(float seconds);  // after that much mixed (unscaled) time
  void playOneShot(const Asset<AudioClipAsset>& oneShot, float volumeScale = 1.0f);

  void stop();  // the main clip and every one-shot
  void pause();
  void unPause();
  bool isPlaying() const;     // the main clip plays or waits for its delay
  int oneShotsPlaying() const;
  float time() const;         // seconds into the main clip
  void setTime(float seconds);
  // Sets the clip field and hands it to the mixer at once; a playing main clip stops.
  void setClip(Asset<AudioClipAsset> newClip);
  // Whether the main clip currently goes through the object's filter components.
  bool filtered() const { return filterAttached_; }

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<AudioSourceComponent>& t);

 private:
  friend class AudioModule;
  bool usable(const char* what) const;
  // Pushes changed fields and the object's position to the mixer.
  void syncFields();
  // Brings the filter chain in line with the object's enabled filter components.
  void syncFilters();
  void detachFilters();
  // The module's pass at the end of each frame.
  void endFrame();

  AudioModule* module_ = nullptr;
  AudioSource source_;
  std::shared_ptr<AudioFilterChain> filters_;
  bool filterAttached_ = false;
  // Play-on-awake waits for the module's pass at the end of the frame, when the filter components after this
  // one on the object have woken too; it is still before that frame's mix.
  bool awakePlayPending_ = false;
  std::vector<Component*> scratch_;  // reused by syncFilters

  struct Applied {
    AudioClip* clip = nullptr;
    float volume = 1.0f, pitch = 1.0f, blend = 0.0f, minDistance = 1.0f, maxDistance = 500.0f;
    bool loop = false;
    Vec3 position{0, 0, 0};
  } applied_;
};

}  // namespace somnia
