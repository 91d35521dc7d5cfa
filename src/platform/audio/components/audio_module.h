#pragma once
// The audio service: owns the mixer, hears the scene from its listener, keeps sources where their objects are,
// mixes headless frames, and records from microphones.
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/components/audio_clip_asset.h"
#include "platform/audio/microphone.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace somnia {

class AudioFilterChain;
class AudioListener;
class AudioSourceComponent;

class AudioModule : public EngineModule {
 public:
  // Headless engines mix on a loopback device, opened when first needed; window engines open the system's
  // output with HRTF when the first scene starts (or sooner, if asked), or fall back to loopback with a warning.
  explicit AudioModule(Engine& engine);
  ~AudioModule() override;

  // The mixer, or null when none could be opened (the engine then runs silent).
  AudioDevice* device();
  // Output sample rate in Hz (48000 when there is no mixer, so clips sized by it still work).
  int outputSampleRate();
  void setMasterVolume(float volume);  // 0..1
  float masterVolume();

  // Loopback only: what the last frame mixed, interleaved with `mixChannels()` channels.
  std::span<const float> lastMix() const { return {mix_.data(), mixSamples_}; }
  int mixChannels() const { return device_ ? device_->channels() : 0; }
  // Loopback only: called with every frame's mix (to write it to a file, say).
  std::function<void(std::span<const float> samples, int channels)> onMix;

  // --- microphones; an empty device name means the default one ---
  std::vector<std::string> microphoneDevices() const;
  // Starts recording into a new mono clip of `seconds` at `frequency` Hz, replacing a recording under way on
  // that device. On failure (no such device, bad arguments) logs a warning and returns an empty asset.
  Asset<AudioClipAsset> startMicrophone(const std::string& device, bool loop, int seconds, int frequency);
  void endMicrophone(const std::string& device);
  // The sample frame of the clip the next captured sample goes to (0 when not started).
  int64_t microphonePosition(const std::string& device) const;
  bool isMicrophoneRecording(const std::string& device) const;
  // Pretends these capture devices exist (the first is the default) and records what `feed` makes for each;
  // for headless runs and tests.
  using FeedMaker = std::function<std::unique_ptr<SampleFeed>(const std::string& device)>;
  void simulateMicrophones(std::vector<std::string> names, FeedMaker feed);

  // The object the scene is heard from this frame: the first enabled AudioListener's, else the first active
  // object tagged "MainCamera"; null when there is neither.
  GameObject* listenerObject();

  // --- used by the components ---
  AudioSource createSource();
  void add(AudioSourceComponent& source);
  void remove(AudioSourceComponent& source);
  void add(AudioListener& listener);
  void remove(AudioListener& listener);

  void sceneStarted(Scene& scene) override;
  void sceneEnding(Scene& scene) override;
  void afterInput() override;  // microphones move their captured samples into their clips
  void endFrame() override;    // sources and listener follow their objects; headless frames are mixed

 private:
  friend class AudioSourceComponent;
  void openDevice();
  void reportFilterFailures(AudioFilterChain& chain);
  std::string microphoneKey(const std::string& device) const;
  void placeListener();
  void mixFrame();
  void reportProblems();

  Engine& engine_;
  std::unique_ptr<AudioDevice> device_;
  bool deviceTried_ = false;

  std::vector<AudioSourceComponent*> sources_;
  std::vector<AudioListener*> listeners_;
  size_t listenersWarnedAt_ = 1;

  Ref<GameObject> mainCamera_;
  const Scene* mainCameraScene_ = nullptr;
  unsigned long mainCameraVersion_ = 0;
  bool listenerPlaced_ = false;
  Vec3 listenerPosition_{0, 0, 0};
  Quat listenerRotation_{1, 0, 0, 0};

  std::vector<float> mix_;
  size_t mixSamples_ = 0;
  double frameRemainder_ = 0.0;

  std::map<std::string, std::unique_ptr<Microphone>> microphones_;
  std::vector<std::string> simulatedMicrophones_;
  FeedMaker simulatedFeed_;
};

}  // namespace somnia
