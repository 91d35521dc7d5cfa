#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace somnia {

// A piece of sound held in memory as interleaved float samples: loaded from a WAV or Ogg Vorbis
// file, or made at run time and filled later (a microphone's looping clip, generated tones).
// Shared between sources with std::shared_ptr; safe to read and write from any thread.
class AudioClip {
 public:
  // Loads a WAV or Ogg Vorbis file (chosen by content). Throws AudioError naming the file.
  static std::shared_ptr<AudioClip> load(const std::filesystem::path& path);
  // Decodes a file already in memory; `name` is used in errors.
  static std::shared_ptr<AudioClip> fromMemory(std::span<const std::byte> bytes, const std::string& name);
  // A silent runtime clip of `frames` sample frames. Throws AudioError on bad arguments.
  static std::shared_ptr<AudioClip> create(const std::string& name, int channels, int frequency, int64_t frames);
  // A runtime clip holding `samples` (interleaved; a whole number of frames).
  static std::shared_ptr<AudioClip> fromSamples(const std::string& name, int channels, int frequency,
                                                std::vector<float> samples);

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int64_t frames() const { return frames_; }                                   // sample frames per channel
  double length() const { return static_cast<double>(frames_) / frequency_; }  // seconds
  // Runtime clips are streamed when played, so writes made during playback are heard.
  bool isRuntime() const { return runtime_; }

  // A copy of all samples, interleaved.
  std::vector<float> samples() const;
  // Reads out.size() interleaved samples starting at sample frame `offsetFrames`, wrapping past the
  // end. out.size() must be a multiple of channels(). Throws AudioError on bad sizes or offsets.
  void getData(std::span<float> out, int64_t offsetFrames) const;
  // Writes interleaved samples starting at `offsetFrames`, wrapping past the end.
  void setData(std::span<const float> in, int64_t offsetFrames);

  // Rises on every write; players use it to notice stale copies.
  uint64_t version() const;
  // Unique for the life of the process.
  uint64_t id() const { return id_; }

 private:
  AudioClip(std::string name, int channels, int frequency, std::vector<float> samples, bool runtime);
  void checkSpan(size_t size, int64_t offsetFrames, const char* what) const;

  const std::string name_;
  const int channels_;
  const int frequency_;
  const int64_t frames_;
  const bool runtime_;
  const uint64_t id_;
  mutable std::mutex mutex_;
  std::vector<float> samples_;
  uint64_t version_ = 0;
};

}  // namespace somnia
