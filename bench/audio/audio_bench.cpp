// Mixing cost on the loopback device: the baseline is an empty mix; sources on the whole-buffer
// path and on the stream path (with a filter) are measured against it in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/sound_file.h"

namespace somnia {
namespace {

constexpr int kRate = 48000;
constexpr int64_t kFrameStep = kRate / 60;  // one 60 Hz frame of audio per iteration

std::vector<float> sine(int frames) {
  std::vector<float> samples(frames);
  for (int i = 0; i < frames; ++i) samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
  return samples;
}

// A mono WAV file at kRate holding `samples` as 32-bit float or 16-bit integer.
std::vector<std::byte> wavFile(const std::vector<float>& samples, bool asFloat) {
  const uint32_t width = asFloat ? 4 : 2;
  const auto dataSize = static_cast<uint32_t>(samples.size() * width);
  std::vector<std::byte> wav;
  auto put = [&](uint32_t v, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) wav.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xff));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<std::byte>(t[i]));
  };
  tag("RIFF"), put(36 + dataSize, 4), tag("WAVE");
  tag("fmt "), put(16, 4), put(asFloat ? 3 : 1, 2), put(1, 2), put(kRate, 4), put(kRate * width, 4);
  put(width, 2), put(width * 8, 2);
  tag("data"), put(dataSize, 4);
  for (float v : samples) {
    if (asFloat) {
      uint32_t raw;
      std::memcpy(&raw, &v, 4);
      put(raw, 4);
    } else {
      put(static_cast<uint16_t>(static_cast<int16_t>(v * 32767)), 2);
    }
  }
  return wav;
}

enum class Kind { None, Whole, Filtered };

void mix(benchmark::State& state, Kind kind) {
  auto device = AudioDevice::openLoopback({kRate, 2, false});
  // Loaded (not runtime) so it plays from a whole buffer unless a filter is set.
  auto clip = AudioClip::fromMemory(wavFile(sine(kRate * 2), true), "sine.wav");
  std::vector<AudioSource> sources;
  const int count = kind == Kind::None ? 0 : static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    sources.push_back(device->createSource());
    AudioSource& s = sources.back();
    s.setClip(clip);
    s.setLoop(true);
    s.setSpatialBlend(1.0f);
    s.setPosition({static_cast<float>(i % 7) - 3.0f, 0.0f, 2.0f + static_cast<float>(i % 5)});
    if (kind == Kind::Filtered) {
      s.setFilter([](std::span<float> block, int) {
        for (float& v : block) v *= 0.9f;
      });
    }
    s.play();
  }
  std::vector<float> out(static_cast<size_t>(kFrameStep * 2));
  for (auto _ : state) {
    device->render(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrameStep);
}

void BM_MixEmpty(benchmark::State& state) { mix(state, Kind::None); }
void BM_MixWholeBuffer(benchmark::State& state) { mix(state, Kind::Whole); }
void BM_MixFilteredStream(benchmark::State& state) { mix(state, Kind::Filtered); }
BENCHMARK(BM_MixEmpty);
BENCHMARK(BM_MixWholeBuffer)->Arg(8)->Arg(32);
BENCHMARK(BM_MixFilteredStream)->Arg(8)->Arg(32);

void BM_DecodeWav16(benchmark::State& state) {
  const auto wav = wavFile(sine(kRate), false);
  for (auto _ : state) benchmark::DoNotOptimize(decodeWav(wav, "bench.wav"));
  state.SetItemsProcessed(state.iterations() * kRate);
}
BENCHMARK(BM_DecodeWav16);

}  // namespace
}  // namespace somnia

BENCHMARK_MAIN();
