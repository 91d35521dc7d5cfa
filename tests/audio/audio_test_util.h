/*
 * Makes sound for tests to feed in and measures what comes out, all in memory. Clips are built
 * straight from samples, or go the long way round: samples are encoded into a data chunk, joined
 * with a matching format chunk, wrapped as a WAV file and parsed back by AudioClip. Multichannel
 * samples are interleaved throughout, and a frame means one sample per channel. The functions are
 * inline so that several test files can include the header.
 */
#pragma once
// Helpers shared by the audio tests: synthetic clips and measurements of rendered output.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"

namespace somnia::test {

// A fractional frame count is cut off, not rounded. The vector holds frames times channels values,
// so each channel carries the same constant.
inline std::shared_ptr<AudioClip> constantClip(float value, double seconds, int frequency = 48000, int channels = 1) {
  const auto frames = static_cast<size_t>(seconds * frequency);
  return AudioClip::fromSamples("constant", channels, frequency, std::vector<float>(frames * channels, value));
}

inline std::shared_ptr<AudioClip> sineClip(double hz, double seconds, int frequency = 48000, float amplitude = 0.5f) {
  const auto frames = static_cast<size_t>(seconds * frequency);
  std::vector<float> samples(frames);
  // The phase is worked out in double and narrowed at the end. At 12000 Hz and 48000 frames per
  // second, sample 1 sits at a quarter period and equals the amplitude.
  for (size_t i = 0; i < frames; ++i)
    samples[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / frequency));
  return AudioClip::fromSamples("sine", 1, frequency, std::move(samples));
}

struct WavChunk {
  std::string tag;
  std::vector<std::byte> body;
};

// Shifts the low byte out first, so the result does not depend on the host's byte order: 0x1234 in
// two bytes becomes 34 12. Higher bytes are dropped.
inline void putLittle(std::vector<std::byte>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xff));
}

// A RIFF/WAVE file made of the given chunks, in order.
inline std::vector<std::byte> riffWave(const std::vector<WavChunk>& chunks) {
  std::vector<std::byte> out;
  for (char c : std::string("RIFF")) out.push_back(static_cast<std::byte>(c));
  putLittle(out, 0, 4);  // patched below
  for (char c : std::string("WAVE")) out.push_back(static_cast<std::byte>(c));
  for (const WavChunk& chunk : chunks) {
    for (char c : chunk.tag) out.push_back(static_cast<std::byte>(c));
    // The stored size leaves out the padding byte added below, which keeps the next chunk on an
    // even offset as RIFF requires: a 3-byte body records 3 but takes up 4.
    putLittle(out, chunk.body.size(), 4);
    out.insert(out.end(), chunk.body.begin(), chunk.body.end());
    if (chunk.body.size() % 2) out.push_back(std::byte{0});
  }
  // The RIFF size does not count the tag and the size field itself. Three mono 16-bit samples make
  // a 50-byte file, so 42 is written.
  const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::byte>((riffSize >> (8 * i)) & 0xff);
  return out;
}

inline constexpr uint16_t kWavPcm = 1;
inline constexpr uint16_t kWavFloat = 3;

// A plain or extensible 'fmt ' chunk body.
inline std::vector<std::byte> fmtBody(uint16_t format, int channels, int rate, int bits, bool extensible = false) {
  std::vector<std::byte> body;
  // The extensible form puts its own marker here and moves the real format code into the
  // sub-format further down.
  putLittle(body, extensible ? 0xFFFE : format, 2);
  putLittle(body, channels, 2);
  putLittle(body, rate, 4);
  putLittle(body, uint64_t(rate) * channels * bits / 8, 4);
  putLittle(body, channels * bits / 8, 2);
  putLittle(body, bits, 2);
  if (extensible) {
    // 22 is what follows: 2 bytes of valid bits, 4 of channel mask and 16 of GUID.
    putLittle(body, 22, 2);    // extra bytes
    putLittle(body, bits, 2);  // valid bits
    putLittle(body, channels == 1 ? 0x4 : 0x3, 4);
    putLittle(body, format, 2);  // the sub-format GUID starts with the format code
    const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    for (uint8_t b : rest) body.push_back(std::byte{b});
  }
  return body;
}

// Encodes samples in [-1, 1] as the given sample format.
inline std::vector<std::byte> dataBody(uint16_t format, int bits, const std::vector<float>& samples) {
  std::vector<std::byte> body;
  for (float v : samples) {
    // Float samples take four bytes whatever bits says, so callers must pass 32 for the header to
    // agree.
    if (format == kWavFloat) {
      uint32_t raw;
      std::memcpy(&raw, &v, 4);
      putLittle(body, raw, 4);
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned around 128: -1 becomes 1, 0 becomes 128 and 1 becomes 255.
      putLittle(body, static_cast<uint8_t>(std::lround(v * 127.0f) + 128), 1);
    } else {
      // For 16 bits the scale is 32767, so 0.25 becomes 8192 and -0.25 becomes -8192. Going
      // through int64_t keeps the two's complement bits, of which putLittle writes the low bytes,
      // here 00 e0.
      const double scale = std::ldexp(1.0, bits - 1) - 1.0;
      putLittle(body, static_cast<uint64_t>(static_cast<int64_t>(std::llround(v * scale))), bits / 8);
    }
  }
  return body;
}

inline std::vector<std::byte> makeWav(uint16_t format, int channels, int rate, int bits,
                                      const std::vector<float>& samples, bool extensible = false) {
  return riffWave(
      {{"fmt ", fmtBody(format, channels, rate, bits, extensible)}, {"data", dataBody(format, bits, samples)}});
}

// The same samples as a clip loaded from a file, which plays from a whole buffer rather than a stream.
inline std::shared_ptr<AudioClip> loadedCopy(const std::shared_ptr<AudioClip>& clip) {
  // 32-bit float stores the samples' exact bits, so encoding adds no rounding.
  return AudioClip::fromMemory(makeWav(kWavFloat, clip->channels(), clip->frequency(), 32, clip->samples()),
                               clip->name() + ".wav");
}

// Largest absolute sample in frames [from, to) of interleaved `out`.
inline float peak(std::span<const float> out, int channels, size_t from = 0, size_t to = SIZE_MAX) {
  const size_t frames = out.size() / channels;
  // Makes the SIZE_MAX default mean up to the end; an empty range yields 0.
  to = std::min(to, frames);
  float best = 0.0f;
  for (size_t i = from * channels; i < to * channels; ++i) best = std::max(best, std::abs(out[i]));
  return best;
}

// Root mean square of one channel of interleaved stereo output.
inline double channelRms(std::span<const float> out, int channel, int channels = 2) {
  double sum = 0.0;
  const size_t frames = out.size() / channels;
  for (size_t i = 0; i < frames; ++i) sum += double(out[i * channels + channel]) * out[i * channels + channel];
  return frames ? std::sqrt(sum / frames) : 0.0;
}

// Rounds to the nearest frame, so a product that lands just under a whole number does not lose
// one.
inline std::vector<float> renderSeconds(AudioDevice& device, double seconds) {
  return device.render(static_cast<int64_t>(std::llround(seconds * device.frequency())));
}

}  // namespace somnia::test
