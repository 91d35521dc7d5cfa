// The effects' cost per frame (200 flickering lights and 50 typewriters, their own updates) and the
// ambisonic filter on a block of 1,024 four-channel frames against a plain loop of the same arithmetic.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "timing_reporter.h"

#include "effects/auto_writer.h"
#include "app/game_components.h"
#include "effects/light_effects.h"
#include "effects/sound_sequences.h"
#include "platform/audio/components/audio_filter_chain.h"
#include "platform/core/engine.h"
#include "platform/store/settings_store.h"

namespace somnia {
namespace {

constexpr int kLights = 200, kWriters = 50;

// A scene of flickering lights of every wave and looping typewriters, started, whose components are then
// updated directly: the components' own cost, without the engine's frame around them.
struct EffectsWorld {
  EffectsWorld() {
    engine.setSettings(SettingsStore::openInMemory());
    engine.startScene(std::make_unique<Scene>("bench", 0));
    auto text = std::make_shared<TextAsset>();
    text->text = "The lights are never quite steady here.\nListen to them hum.\n";
    for (int i = 0; i < kLights; ++i) {
      GameObject& o = engine.scene().createObject("Lamp " + std::to_string(i));
      o.addComponent<Light>();
      auto& f = o.addComponent<LightFlickerPulse>();
      f.waveFunction = static_cast<LightFlickerPulse::WaveFunction>(i % 6);
      f.useType = static_cast<LightFlickerPulse::UseType>(i % 3);
      updates.push_back(&f);
    }
    for (int i = 0; i < kWriters; ++i) {
      GameObject& o = engine.scene().createObject("Note " + std::to_string(i));
      auto& mesh = o.addComponent<TextMesh>();
      auto& w = o.addComponent<AutoWriter>();
      w.TextMeshLink = &mesh;
      w.MyTextFile = Asset<TextAsset>(text, "bench.txt");
      w.TypeInterval = 0.015f;  // a character every frame
      w.LoopTextRead = true;
      w.LoopClear = true;
      w.TypeWholeWords = i % 2 == 1;
      updates.push_back(&w);
    }
    engine.runFrame(1.0f / 60.0f);  // starts them
  }
  Engine engine;
  std::vector<Component*> updates;
};

void EffectsPerFrame(benchmark::State& state) {
  EffectsWorld world;
  for (auto _ : state) {
    for (Component* c : world.updates) c->update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kLights + kWriters));
}
BENCHMARK(EffectsPerFrame);

// The same scene's whole engine frame, for comparison (the engine's own share included).
void EffectsEngineFrame(benchmark::State& state) {
  EffectsWorld world;
  for (auto _ : state) world.engine.runFrame(1.0f / 60.0f);
}
BENCHMARK(EffectsEngineFrame);

// --- the ambisonic filter ---

constexpr size_t kBlock = 1024 * 4;

std::vector<float> block() {
  std::vector<float> b(kBlock);
  for (size_t i = 0; i < kBlock; ++i) b[i] = static_cast<float>(i % 97) / 97.0f - 0.5f;
  return b;
}

[[gnu::noinline]] void plainConversion(float* p, size_t n) {
  for (size_t i = 0; i + 4 <= n; i += 4) {
    const float a = p[i], b = p[i + 1], c = p[i + 2], d = p[i + 3];
    p[i] = (a + b + c + d) * 0.5f;
    p[i + 1] = (a - b + c - d) * 0.5f;
    p[i + 2] = (a - b - c + d) * 0.5f;
    p[i + 3] = (a + b - c - d) * 0.5f;
  }
}

void PlainAmbisonicLoop(benchmark::State& state) {
  std::vector<float> b = block();
  for (auto _ : state) {
    plainConversion(b.data(), b.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(PlainAmbisonicLoop);

// As the mixing thread calls it: through the source's filter chain to the component.
void AmbisonicFilterBlock(benchmark::State& state) {
  AmbsionicsFilter filter;
  AudioFilterChain chain;
  chain.set({&filter});
  std::vector<float> b = block();
  for (auto _ : state) {
    chain.run(b, 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(AmbisonicFilterBlock);

class GoalReporter : public bench::TimingReporter {
  void printSummary(std::ostream& out) override {
    out << "\nAgainst goals" << medianNote() << ":\n";
    printGoal(out, "EffectsPerFrame", nullptr, 0.1);
    printGoal(out, "AmbisonicFilterBlock", "PlainAmbisonicLoop", 1.5);
  }
};

}  // namespace
}  // namespace somnia

int main(int argc, char** argv) {
  somnia::registerGameComponents(somnia::ComponentRegistry::instance());  // the effects and the engine parts they use
  somnia::GoalReporter reporter;
  return somnia::bench::runBenchmarks(argc, argv, reporter);
}
