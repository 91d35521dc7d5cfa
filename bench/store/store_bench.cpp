// The settings store is saved every frame while a chapter runs, so one write plus save must cost
// about as much as one raw SQLite UPSERT commit. The run ends with each case's time as a ratio of
// that baseline and the goals: under 0.1 ms per save, and at most 1.5 times one raw commit for a
// single write. The writing cases read their last value back from a fresh store, so a save that
// skipped its work cannot pass.
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "raw_commit.h"
#include "timing_reporter.h"

#include "platform/store/settings_store.h"

namespace {

constexpr const char* kBaseline = "RawUpsertCommit";

using somnia::bench::TempDir;

// The same table and statement as the store, committed one statement at a time.
void RawUpsertCommit(benchmark::State& state) {
  TempDir dir;
  somnia::bench::RawCommitter raw(dir / "raw.db");
  double time = 0;
  for (auto _ : state) {
    time += 0.011;
    raw.commit("chapter.time", static_cast<float>(time));
  }
}
BENCHMARK(RawUpsertCommit);

// A chapter's frame: some values change, then the store saves.
void StoreWriteSave(benchmark::State& state) {
  TempDir dir;
  auto store = somnia::SettingsStore::open(dir / "settings.db");
  const auto changed = state.range(0);
  std::vector<std::string> keys;
  for (int i = 0; i < 100; ++i) keys.push_back("key." + std::to_string(i));
  for (const auto& key : keys) store->setInt(key, 1);
  store->save();
  float time = 0;
  for (auto _ : state) {
    time += 0.011f;
    for (int i = 0; i < changed; ++i) store->setFloat(keys[i], time);
    store->save();
  }
  store.reset();
  auto reread = somnia::SettingsStore::open(dir / "settings.db");
  if (reread->getFloat(keys[static_cast<std::size_t>(changed - 1)], -1.0f) != time)
    state.SkipWithError("the last value written is not in the saved file");
}
BENCHMARK(StoreWriteSave)->Arg(1)->Arg(8);

// A frame where nothing changed: writing the saved value again costs no commit.
void StoreSaveUnchanged(benchmark::State& state) {
  TempDir dir;
  auto store = somnia::SettingsStore::open(dir / "settings.db");
  store->setFloat("volume", 0.5f);
  store->save();
  for (auto _ : state) {
    store->setFloat("volume", 0.5f);
    store->save();
  }
}
BENCHMARK(StoreSaveUnchanged);

void StoreRead(benchmark::State& state) {
  auto store = somnia::SettingsStore::openInMemory();
  for (int i = 0; i < 100; ++i) store->setFloat("key." + std::to_string(i), static_cast<float>(i));
  for (auto _ : state) benchmark::DoNotOptimize(store->getFloat("key.42", 0.0f));
}
BENCHMARK(StoreRead);

// After the table: every case's time per iteration relative to the baseline, then the goals.
class RatioReporter : public somnia::bench::TimingReporter {
  void printSummary(std::ostream& out) override {
    auto baseline = seconds(kBaseline);
    if (!baseline) return;
    out << "\nTime relative to " << kBaseline << medianNote() << ":\n";
    for (const auto& [name, time] : allSeconds()) out << "  " << name << ": " << time / *baseline << "\n";
    out << "\nAgainst goals" << medianNote() << ":\n";
    if (auto one = seconds("StoreWriteSave/1"))
      out << "  one write and save: " << *one / *baseline << "x one raw commit (goal <= 1.5x)  "
          << (*one <= 1.5 * *baseline ? "ok" : "MISSED") << "\n";
    for (const char* name : {"StoreWriteSave/1", "StoreWriteSave/8", "StoreSaveUnchanged"})
      if (auto t = seconds(name))
        out << "  " << name << ": " << *t * 1e3 << " ms per save (goal < 0.1 ms)  " << (*t < 1e-4 ? "ok" : "MISSED") << "\n";
  }
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return somnia::bench::runBenchmarks(argc, argv, reporter);
}
