#pragma once
#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <span>

namespace somnia {

class AudioClip;
class AudioDevice;
struct AudioDeviceCore;
struct SourceState;

// A sound emitter made by AudioDevice::createSource(). Move-only handle; destroying it stops its sounds.
// All calls come from the engine's main thread. An empty (default-made or moved-from) source ignores
// every call and reports nothing playing.
class AudioSource {
 public:
  // Called on the mixing thread with each block of the clip's interleaved samples before it is mixed;
  // may change the block in place. Must not call back into the audio layer.
  using Filter = std::function<void(std::span<float> samples, int channels)>;

  AudioSource() = default;
  AudioSource(AudioSource&& other) noexcept;
  AudioSource& operator=(AudioSource&& other) noexcept;
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;
  ~AudioSource();

  explicit operator bool() const { return state_ != nullptr; }

  // Changing the clip stops the main clip (one-shots go on).
  void setClip(std::shared_ptr<AudioClip> clip);
  std::shared_ptr<AudioClip> clip() const;

  void setVolume(float volume);  // clamped to 0..1
  float volume() const;
  void setPitch(float pitch);  // playback speed, clamped to 0..kMaxPitch
  float pitch() const;
  void setLoop(bool loop);
  bool loop() const;
  // 0 = plain 2D (no panning or distance), 1 = fully positioned in 3D; values between blend the two.
  void setSpatialBlend(float blend);  // clamped to 0..1
  float spatialBlend() const;
  // Distance attenuation: full volume up to minDistance, then minDistance / distance, no quieter
  // than at maxDistance. Defaults 1 and 500.
  void setDistanceRange(float minDistance, float maxDistance);
  float minDistance() const;
  float maxDistance() const;
  void setPosition(const glm::vec3& position);  // world space, set by the engine every frame
  glm::vec3 position() const;

  // Starts the main clip from the start (or from the time set while stopped).
  void play();
  // Starts the main clip after `seconds` of rendered device time; isPlaying() is true meanwhile.
  void playDelayed(double seconds);
  // Stops the main clip and every one-shot.
  void stop();
  void pause();    // the main clip and one-shots halt and keep their positions
  void unpause();  // carries on after pause()
  bool isPaused() const;
  // True while the main clip plays or waits for its delay (one-shots are counted by oneShotsPlaying()).
  bool isPlaying() const;

  // Playback position of the main clip in seconds. Set while stopped, it is where the next play() starts.
  double time() const;
  void setTime(double seconds);
  int64_t timeFrames() const;  // the same position in sample frames of the clip

  // Plays `clip` once, overlapping the main clip and other one-shots, with this source's settings and
  // volume scaled by `volumeScale`. Returns false if no voice was free (the sound is dropped).
  bool playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
  int oneShotsPlaying() const;

  // A filter on the main clip; the clip is then streamed through it block by block. Takes effect
  // at once (a playing clip carries on from where it is). An empty function removes the filter.
  void setFilter(Filter filter);
  bool hasFilter() const;
  // Whether the main clip goes through the stream path (a filter or a runtime clip).
  bool isStreamed() const;

  static constexpr float kMaxPitch = 8.0f;

 private:
  friend class AudioDevice;
  AudioSource(std::shared_ptr<AudioDeviceCore> core, SourceState* state);
  void release();

  std::shared_ptr<AudioDeviceCore> core_;
  SourceState* state_ = nullptr;
};

}  // namespace somnia
