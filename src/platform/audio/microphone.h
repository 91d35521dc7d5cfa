#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace somnia {

class AudioClip;

// Where recorded samples come from: a capture device, or a fake in tests.
class SampleFeed {
 public:
  virtual ~SampleFeed() = default;
  // Appends the mono samples captured since the last call to `out`.
  virtual void read(std::vector<float>& out) = 0;
};

// Writes a stream of mono samples into a clip from frame 0 on, wrapping round when looping;
// a non-looping clip takes samples until it is full.
class CaptureRing {
 public:
  CaptureRing(std::shared_ptr<AudioClip> clip, bool loop);
  // Returns the number of samples taken (fewer than given once a non-looping clip fills up).
  size_t write(std::span<const float> samples);
  int64_t position() const { return position_; }  // the frame the next sample goes to
  bool full() const { return full_; }
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }

 private:
  std::shared_ptr<AudioClip> clip_;
  bool loop_;
  int64_t position_ = 0;
  bool full_ = false;
};

// Records from a capture device into a mono runtime clip. Main thread only; call update() once a
// frame to move captured samples into the clip.
class Microphone {
 public:
  // Capture device names the system offers (may be empty) and the default one ("" if none).
  static std::vector<std::string> deviceNames();
  static std::string defaultDeviceName();

  Microphone();
  ~Microphone();
  Microphone(const Microphone&) = delete;
  Microphone& operator=(const Microphone&) = delete;

  // Opens `device` ("" = the default) and records into a new clip of `seconds` at `frequency` Hz,
  // replacing any recording under way. Throws AudioError if the device cannot be opened (the
  // microphone is then not recording) or the arguments are out of range.
  std::shared_ptr<AudioClip> start(const std::string& device, bool loop, int seconds, int frequency);
  // The same, fed from `feed`.
  std::shared_ptr<AudioClip> start(std::unique_ptr<SampleFeed> feed, bool loop, int seconds, int frequency);

  void update();
  void stop();  // the clip keeps what was recorded
  bool isRecording() const;
  // The frame of the clip the next captured sample goes to, as of the last update().
  int64_t position() const;
  std::shared_ptr<AudioClip> clip() const;

 private:
  std::unique_ptr<SampleFeed> feed_;
  std::unique_ptr<CaptureRing> ring_;
  std::vector<float> incoming_;
};

}  // namespace somnia
