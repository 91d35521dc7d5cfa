/*
 * Makes audio clips and guards their samples. load() passes a file's bytes to fromMemory(), which
 * decodes them, while create() and fromSamples() make runtime clips. Each of these routes goes
 * through checkShape() before the constructor, so a clip has a valid channel count and at least
 * one frame, which the divisions and wrapping copies rely on. Name, shape and id are fixed at
 * construction and need no lock; samples_ and version_ are used under mutex_ from then on.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <atomic>
#include <fstream>

#include "platform/audio/audio_error.h"
#include "platform/audio/sound_file.h"
#include "platform/core/content_files.h"

namespace somnia {
namespace {

// Atomic because clips may be made on several threads at once. Ids are not reused, so a cache
// keyed by id cannot take a new clip for one that is gone.
std::atomic<uint64_t> nextClipId{1};

// Long enough for ten minutes of stereo at the highest rate; anything larger is a mistake.
constexpr int64_t kMaxClipFrames = int64_t{kMaxClipFrequency} * 600;

// Must run before the constructor, which divides by the channel count.
void checkShape(const std::string& name, int channels, int frequency, int64_t frames) {
  if (channels < 1 || channels > kMaxClipChannels)
    throw AudioError("audio clip '" + name + "': " + std::to_string(channels) + " channels; must be 1 or 2");
  if (frequency < kMinClipFrequency || frequency > kMaxClipFrequency)
    throw AudioError("audio clip '" + name + "': frequency " + std::to_string(frequency) + " Hz is outside " +
                     std::to_string(kMinClipFrequency) + ".." + std::to_string(kMaxClipFrequency));
  if (frames < 1 || frames > kMaxClipFrames)
    throw AudioError("audio clip '" + name + "': " + std::to_string(frames) + " sample frames; must be 1.." +
                     std::to_string(kMaxClipFrames));
}

}  // namespace

// frames_ is counted from the parameter before samples_ takes it over. Members are set up in the
// order they are declared, so samples_ must stay declared after frames_.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples, bool runtime)
    : name_(std::move(name)),
      channels_(channels),
      frequency_(frequency),
      frames_(static_cast<int64_t>(samples.size()) / channels),
      runtime_(runtime),
      id_(nextClipId++),
      samples_(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::load(const std::filesystem::path& path) {
  std::string bytes;
  try {
    bytes = readContentFile(path, file_kinds::kSound);
  } catch (const ContentFileError& e) {
    throw AudioError("sound file '" + path.string() + "' cannot be opened (" + e.reason() + ")");
  }
  return fromMemory(std::as_bytes(std::span(bytes.data(), bytes.size())), path.string());
}

std::shared_ptr<AudioClip> AudioClip::fromMemory(std::span<const std::byte> bytes, const std::string& name) {
  DecodedSound sound = decodeSound(bytes, name);
  checkShape(name, sound.channels, sound.frequency, sound.frames());
  return std::shared_ptr<AudioClip>(
      new AudioClip(name, sound.channels, sound.frequency, std::move(sound.samples), false));
}

std::shared_ptr<AudioClip> AudioClip::create(const std::string& name, int channels, int frequency, int64_t frames) {
  checkShape(name, channels, frequency, frames);
  // The vector starts as zeros, and the shape check has already bounded its size. Two channels of
  // 48000 frames make 96000 samples.
  return std::shared_ptr<AudioClip>(
      new AudioClip(name, channels, frequency, std::vector<float>(static_cast<size_t>(frames * channels)), true));
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(const std::string& name, int channels, int frequency,
                                                  std::vector<float> samples) {
  // A channel count below 1 skips the division here and in the call below, and checkShape() then
  // reports it.
  if (channels >= 1 && samples.size() % static_cast<size_t>(channels) != 0)
    throw AudioError("audio clip '" + name + "': " + std::to_string(samples.size()) +
                     " samples is not a whole number of " + std::to_string(channels) + "-channel frames");
  checkShape(name, channels, frequency, channels >= 1 ? static_cast<int64_t>(samples.size()) / channels : 0);
  return std::shared_ptr<AudioClip>(new AudioClip(name, channels, frequency, std::move(samples), true));
}

std::vector<float> AudioClip::samples() const {
  std::lock_guard lock(mutex_);
  return samples_;
}

// The size may exceed the clip, since the callers wrap around, but the start must lie inside it,
// even for an empty span.
void AudioClip::checkSpan(size_t size, int64_t offsetFrames, const char* what) const {
  if (size % static_cast<size_t>(channels_) != 0)
    throw AudioError("audio clip '" + name_ + "': " + what + " of " + std::to_string(size) +
                     " samples is not a whole number of " + std::to_string(channels_) + "-channel frames");
  if (offsetFrames < 0 || offsetFrames >= frames_)
    throw AudioError("audio clip '" + name_ + "': " + what + " offset " + std::to_string(offsetFrames) +
                     " is outside 0.." + std::to_string(frames_ - 1));
}

void AudioClip::getData(std::span<float> out, int64_t offsetFrames) const {
  checkSpan(out.size(), offsetFrames, "read");
  std::lock_guard lock(mutex_);
  size_t from = static_cast<size_t>(offsetFrames * channels_);
  size_t done = 0;
  // Copies up to the end of the clip, then goes on from sample 0, several times if `out` is longer
  // than the clip. Reading 6 frames at offset 8 from a mono clip of 10 takes samples 8 and 9, then
  // 0 to 3. `from` stays below the sample count, so each pass makes progress.
  while (done < out.size()) {
    const size_t n = std::min(out.size() - done, samples_.size() - from);
    std::copy_n(samples_.begin() + static_cast<ptrdiff_t>(from), n, out.begin() + static_cast<ptrdiff_t>(done));
    done += n;
    from = 0;
  }
}

void AudioClip::setData(std::span<const float> in, int64_t offsetFrames) {
  checkSpan(in.size(), offsetFrames, "write");
  std::lock_guard lock(mutex_);
  size_t to = static_cast<size_t>(offsetFrames * channels_);
  size_t done = 0;
  // Wraps in the same way as getData(). When `in` is longer than the clip, later samples overwrite
  // earlier ones and the last written stay.
  while (done < in.size()) {
    const size_t n = std::min(in.size() - done, samples_.size() - to);
    std::copy_n(in.begin() + static_cast<ptrdiff_t>(done), n, samples_.begin() + static_cast<ptrdiff_t>(to));
    done += n;
    to = 0;
  }
  // Raised under the same lock as the copy, so a caller that sees the new number also gets the new
  // samples.
  ++version_;
}

uint64_t AudioClip::version() const {
  std::lock_guard lock(mutex_);
  return version_;
}

}  // namespace somnia
