// Mixing cost on the loopback device: the baseline is an empty mix; sources on the whole-buffer
// path and on the stream path (with a filter) are measured against it in the same run. Each case
// checks that what it mixed is audible (or silent, for the empty mix), and the run ends with the
// ratios and the goal: a frame's mix with 32 filtered sources takes under 0.5 ms of the 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "timing_reporter.h"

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
  double energy = 0;
  for (auto _ : state) {
    device->render(out);
    benchmark::DoNotOptimize(out.data());
    energy += static_cast<double>(out[0] * out[0] + out[out.size() / 2] * out[out.size() / 2]);
  }
  state.SetItemsProcessed(state.iterations() * kFrameStep);
  // A fast mix of nothing must not pass for a fast mix of sources.
  const bool audible = energy > 0;
  if (audible != (count > 0))
    state.SkipWithError(count > 0 ? "the sources were not heard in the mix" : "the empty mix was not silent");
}

void BM_MixEmpty(benchmark::State& state) { mix(state, Kind::None); }
void BM_MixWholeBuffer(benchmark::State& state) { mix(state, Kind::Whole); }
void BM_MixFilteredStream(benchmark::State& state) { mix(state, Kind::Filtered); }
BENCHMARK(BM_MixEmpty);
BENCHMARK(BM_MixWholeBuffer)->Arg(8)->Arg(32);
BENCHMARK(BM_MixFilteredStream)->Arg(8)->Arg(32);

void BM_DecodeWav16(benchmark::State& state) {
  const auto wav = wavFile(sine(kRate), false);
  std::size_t frames = 0;
  for (auto _ : state) {
    auto decoded = decodeWav(wav, "bench.wav");
    frames = decoded.samples.size() / static_cast<std::size_t>(std::max(1, decoded.channels));
    benchmark::DoNotOptimize(decoded);
  }
  if (frames != static_cast<std::size_t>(kRate)) state.SkipWithError("the decoded file has the wrong length");
  state.SetItemsProcessed(state.iterations() * kRate);
}
BENCHMARK(BM_DecodeWav16);

// After the table: every mix as a ratio of the empty mix, the stream path against the whole-buffer path,
// and the goal.
class MixReporter : public bench::TimingReporter {
  void printSummary(std::ostream& out) override {
    auto empty = seconds("BM_MixEmpty");
    out << "\nMixing one 60 Hz frame" << medianNote() << ":\n";
    for (const char* n : {"8", "32"}) {
      auto whole = seconds(std::string("BM_MixWholeBuffer/") + n);
      auto filtered = seconds(std::string("BM_MixFilteredStream/") + n);
      if (!whole || !filtered) continue;
      out << "  " << n << " sources: whole buffer " << *whole * 1e6 << " us, filtered stream " << *filtered * 1e6
          << " us (" << *filtered / *whole << "x the whole buffer";
      if (empty) out << "; " << *whole / *empty << "x and " << *filtered / *empty << "x the empty mix";
      out << ")\n";
    }
    if (auto worst = seconds("BM_MixFilteredStream/32"))
      out << "  32 filtered sources: " << *worst * 1e3 << " ms of a 16.7 ms frame (goal < 0.5 ms)  "
          << (*worst < 0.5e-3 ? "ok" : "MISSED") << "\n";
  }
};

}  // namespace
}  // namespace somnia

int main(int argc, char** argv) {
  somnia::MixReporter reporter;
  return somnia::bench::runBenchmarks(argc, argv, reporter);
}
