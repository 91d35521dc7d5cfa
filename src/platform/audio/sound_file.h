#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace somnia {

// Decoded audio: interleaved float samples in [-1, 1].
struct DecodedSound {
  int channels = 0;
  int frequency = 0;
  std::vector<float> samples;  // channels * frames values
  int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// Limits every clip shares, whatever its source.
inline constexpr int kMinClipFrequency = 1000;
inline constexpr int kMaxClipFrequency = 384000;
inline constexpr int kMaxClipChannels = 2;

// RIFF/WAVE: PCM 8, 16, 24 and 32-bit integer or 32-bit float, mono or stereo, plain or extensible
// header. `name` is used in error messages only. Throws AudioError on anything malformed.
DecodedSound decodeWav(std::span<const std::byte> bytes, const std::string& name);

// Ogg Vorbis, mono or stereo. Throws AudioError on anything malformed.
DecodedSound decodeOggVorbis(std::span<const std::byte> bytes, const std::string& name);

// Picks the decoder from the data's first bytes ("RIFF" or "OggS").
DecodedSound decodeSound(std::span<const std::byte> bytes, const std::string& name);

}  // namespace somnia
