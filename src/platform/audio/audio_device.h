#pragma once
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"

namespace somnia {

struct AudioDeviceCore;

struct OutputDeviceOptions {
  std::string deviceName;  // empty: the system's default output
  int frequency = 0;       // 0: the device's own rate
  bool hrtf = true;        // asked for; whether it is on is reported by hrtfEnabled()
};

struct LoopbackDeviceOptions {
  int frequency = 48000;
  int channels = 2;   // 1 or 2
  bool hrtf = false;  // off by default so mixes compare exactly
};

// The mixer and its output. Two kinds: a real output device (sound card, with a mixing thread), and
// a loopback device that mixes only when render() is called, for headless runs and tests.
// Called from the engine's main thread only.
class AudioDevice {
 public:
  // Throws AudioError with the reason when no output can be opened; the engine then goes on silent.
  static std::unique_ptr<AudioDevice> openOutput(const OutputDeviceOptions& options = {});
  // Throws AudioError if the loopback mixer is unavailable or the format is not supported.
  static std::unique_ptr<AudioDevice> openLoopback(const LoopbackDeviceOptions& options = {});
  // Names of the output devices the system offers (may be empty).
  static std::vector<std::string> outputDeviceNames();

  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool isLoopback() const;
  const std::string& name() const;
  int frequency() const;  // output sample rate in Hz
  int channels() const;   // output channels
  bool hrtfEnabled() const;
  const std::string& hrtfStatus() const;  // a short description of why HRTF is or is not on

  AudioSource createSource();

  // The listener (the main camera), in the engine's left-handed space: +x right, +y up, +z forward.
  void setListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up);
  // The same with a rotation whose forward is +z and up is +y.
  void setListener(const glm::vec3& position, const glm::quat& rotation);
  glm::vec3 listenerPosition() const;
  void setMasterVolume(float volume);  // 0..1, scales everything
  float masterVolume() const;

  // Loopback only: mixes `frames` sample frames and returns them interleaved (frames * channels()).
  // Delayed plays start and streamed sources are refilled (their filters called) within this call,
  // at exact frame positions. Throws AudioError on a real device.
  std::vector<float> render(int64_t frames);
  void render(std::span<float> out);  // out.size() must be a multiple of channels()
  // Loopback only: renders the frames that `seconds` of time hold, carrying the fraction of a frame
  // left over into the next call, so that frame after frame the mix keeps exact step with the clock.
  std::vector<float> renderSeconds(double seconds);

  // Sample frames mixed so far (the device clock that delays are measured against).
  int64_t renderedFrames() const;

  // Problems met while playing (a clip that could not be uploaded, no free voice), oldest first;
  // taking them empties the list. The engine writes them to its log.
  std::vector<std::string> takeErrors();

 private:
  explicit AudioDevice(std::shared_ptr<AudioDeviceCore> core);
  std::shared_ptr<AudioDeviceCore> core_;
};

}  // namespace somnia
