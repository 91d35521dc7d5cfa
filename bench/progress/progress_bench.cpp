// A chapter frame in which every timer class runs and every scoreboard shows its time: six writes and six
// saves of the settings store on a file, six reads and texts. Its cost is set against a 60 Hz frame and
// against one raw SQLite commit of one value, run in the same program.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "raw_commit.h"
#include "timing_reporter.h"

#include "platform/core/core_components.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/render/render_components.h"
#include "platform/store/settings_store.h"
#include "progress/chapter_timing.h"
#include "progress/progress_components.h"

namespace {

constexpr const char* kBaseline = "RawCommit";
constexpr double kFrameSeconds = 1.0 / 60.0;

using somnia::bench::TempDir;

// One value written and committed, in the store's table and journal settings.
void RawCommit(benchmark::State& state) {
  TempDir dir;
  somnia::bench::RawCommitter raw(dir / "raw.db");
  float time = 0;
  for (auto _ : state) {
    time += 1.0f / 60.0f;
    raw.commit("totaltimeChap3", time);
  }
}
BENCHMARK(RawCommit);

// Runs `frame` for every iteration and reports the slow ones too: now and then SQLite folds its log back
// into the file, with a sync, inside one of the commits.
template <class Frame>
void timeFrames(benchmark::State& state, Frame frame) {
  std::vector<double> micros;
  for (auto _ : state) {
    const auto before = std::chrono::steady_clock::now();
    frame();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["over_1ms"] = static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 1000.0));
  state.counters["p999_us"] = micros[micros.size() * 999 / 1000];
  state.counters["worst_us"] = micros.back();
}

// A whole engine frame of a scene with `timers` of the six timer classes and as many displays.
void ChapterFrame(benchmark::State& state) {
  // The areas the scene uses: the displays write into text meshes.
  somnia::ComponentRegistry& registry = somnia::ComponentRegistry::instance();
  somnia::registerCoreComponents(registry);
  somnia::registerRenderComponents(registry);
  somnia::registerProgressComponents(registry);
  TempDir dir;
  somnia::Engine engine;
  engine.setSettings(somnia::SettingsStore::open(dir / "settings.db"));
  engine.startScene(std::make_unique<somnia::Scene>("chapter", 0));
  for (int i = 0; i < state.range(0); ++i) {
    engine.scene().createObject("Timer").addComponent(somnia::kChapterTimers[i].type);
    somnia::GameObject& board = engine.scene().createObject("Board");
    board.addComponent("TextMesh");
    board.addComponent(somnia::kTimeDisplays[i].type);
  }
  engine.runFrame(1.0f / 60.0f);  // the starts
  timeFrames(state, [&] { engine.runFrame(1.0f / 60.0f); });
}
BENCHMARK(ChapterFrame)->Arg(0)->Arg(6);

// For comparison, what the frame's saves would cost if they shared one commit: the six times written,
// then one save.
void SixTimesOneSave(benchmark::State& state) {
  TempDir dir;
  auto store = somnia::SettingsStore::open(dir / "settings.db");
  float time = 0;
  timeFrames(state, [&] {
    time += 1.0f / 60.0f;
    for (const somnia::ChapterTimerRow& row : somnia::kChapterTimers) store->setFloat(row.key, time);
    store->save();
  });
}
BENCHMARK(SixTimesOneSave);

class ProgressReporter : public somnia::bench::TimingReporter {
  void printSummary(std::ostream& out) override {
    auto baseline = seconds(kBaseline);
    auto empty = seconds("ChapterFrame/0");
    auto full = seconds("ChapterFrame/6");
    if (!baseline || !empty || !full) return;
    const double cost = *full - *empty;
    out << "\nSix timers and six displays" << medianNote() << ": " << cost * 1e6 << " us a frame, "
        << 100.0 * cost / kFrameSeconds << " % of a 60 Hz frame (goal: at most 2 %), " << cost / *baseline
        << " raw commits of one value\n";
    if (auto shared = seconds("SixTimesOneSave"))
      out << "The same six times sharing one commit: " << *shared * 1e6 << " us, " << *shared / *baseline
          << " raw commits\n";
  }
};

}  // namespace

int main(int argc, char** argv) {
  ProgressReporter reporter;
  return somnia::bench::runBenchmarks(argc, argv, reporter);
}
