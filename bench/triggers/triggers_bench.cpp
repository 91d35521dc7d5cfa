// The scripted-event components in a chapter-sized scene: 300 trigger volumes, each with a proximity sensor
// (running an instruction object) and a proximity action, crossed by 20 moving bodies; 200 switches holding
// their camera filters every frame; 50 run-out timers acting every frame. The same scene without these
// components is the baseline, so the difference is their cost. A second case times the switches' per-frame
// hold against direct writes of the same enabled flags.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "timing_reporter.h"

#include "app/game_components.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/rigidbody.h"
#include "triggers/actions.h"
#include "triggers/instructions.h"
#include "triggers/switches.h"
#include "triggers/timers.h"

namespace somnia {
namespace {

constexpr int kVolumes = 300, kSwitches = 200, kTimers = 50, kVisitors = 20;

// The game's components, registered before the engine is made, so that it installs their modules.
std::unique_ptr<Engine> makeEngine() {
  registerGameComponents(ComponentRegistry::instance());
  return std::make_unique<Engine>();
}

struct Chapter {
  std::unique_ptr<Engine> engine = makeEngine();
  std::vector<GameObject*> visitors;
  std::vector<Switch*> switches;
  std::vector<Component*> filters;  // the switches' targets, two per switch
  long frame = 0;

  explicit Chapter(bool scripted) {
    engine->startScene(std::make_unique<Scene>("chapter", 0));
    Scene& scene = engine->scene();
    GameObject& shown = scene.createObject("Shown");
    GameObject& instruction = scene.createObject("Instruction");
    if (scripted) instruction.addComponent<ShowObjectInstruction>().gameObjectToShow = {&shown};
    // 300 volumes in 15 rows of 20, 4 m apart.
    for (int i = 0; i < kVolumes; ++i) {
      GameObject& v = scene.createObject("Volume" + std::to_string(i));
      v.transform().setPosition({static_cast<float>(i % 20) * 4.0f, 0, static_cast<float>(i / 20) * 4.0f});
      auto& box = v.addComponent<BoxCollider>();
      box.size = Vec3(2.0f);
      box.isTrigger = true;
      if (!scripted) continue;
      v.addComponent<CueProximitySensor>().OnEnterInstructions = {&instruction};
      auto& show = static_cast<ShowAction&>(v.addComponent("EasyOnTriggerShowObject"));
      show.shown = &shown;
      show.hideBeforeShow = false;
    }
    for (int i = 0; i < kVisitors; ++i) {
      GameObject& o = scene.createObject("Visitor" + std::to_string(i));
      o.addComponent<SphereCollider>().radius = 0.3f;
      auto& body = o.addComponent<Rigidbody>();
      body.isKinematic = true;
      body.useGravity = false;
      visitors.push_back(&o);
    }
    for (int i = 0; i < kSwitches; ++i) {
      GameObject& camera = scene.createObject("Camera" + std::to_string(i));
      filters.push_back(&camera.addComponent("HorrorFilter"));
      filters.push_back(&camera.addComponent("VHSRewindFilter"));
      if (!scripted) continue;
      auto& s = static_cast<Switch&>(scene.createObject("EndFilter" + std::to_string(i)).addComponent("stop_filtre_fin"));
      s.otherObject = &camera;
      switches.push_back(&s);
    }
    for (int i = 0; i < kTimers && scripted; ++i) {
      auto& t = static_cast<ShowHideCountdown&>(scene.createObject("Timer" + std::to_string(i)).addComponent("SHOW_TIMER"));
      t.objectToShow = &shown;
      t.timeLeft = 0;  // run out: acts every frame
    }
    for (int i = 0; i < 10; ++i) step();
  }
  // Each visitor runs along its row, so that volumes are entered, stayed in and left.
  void step() {
    ++frame;
    for (size_t i = 0; i < visitors.size(); ++i) {
      float x = static_cast<float>((frame * 7 + static_cast<long>(i) * 37) % 800) * 0.1f;
      visitors[i]->transform().setPosition({x, 0, static_cast<float>(i % 15) * 4.0f});
    }
    engine->runFrame(0.02f);  // one physics step a frame
  }
};

void ScriptedFrame(benchmark::State& state) {
  Chapter chapter(true);
  for (auto _ : state) chapter.step();
}
BENCHMARK(ScriptedFrame)->Unit(benchmark::kMicrosecond);

void BareFrame(benchmark::State& state) {
  Chapter chapter(false);
  for (auto _ : state) chapter.step();
}
BENCHMARK(BareFrame)->Unit(benchmark::kMicrosecond);

// The hold as the frame does it (each switch's update, through the component) against the baseline of the
// same enabled flags written directly, two per switch. Both are timed in every iteration, one after the
// other, so that a busy machine slows them alike and their ratio holds.
void SwitchHoldAgainstDirectWrites(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Chapter chapter(true);
  std::vector<Component*> updates(chapter.switches.begin(), chapter.switches.end());
  Clock::duration hold{}, direct{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (Component* s : updates) s->update();
    benchmark::ClobberMemory();
    auto t1 = Clock::now();
    for (Component* f : chapter.filters) f->setEnabled(false);
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    hold += t1 - t0;
    direct += t2 - t1;
  }
  const double perSwitch = static_cast<double>(state.iterations()) * kSwitches;
  state.counters["hold_ns"] = std::chrono::duration<double, std::nano>(hold).count() / perSwitch;
  state.counters["direct_ns"] = std::chrono::duration<double, std::nano>(direct).count() / perSwitch;
  state.counters["ratio"] = std::chrono::duration<double>(hold).count() / std::chrono::duration<double>(direct).count();
}
BENCHMARK(SwitchHoldAgainstDirectWrites)->Repetitions(5)->ReportAggregatesOnly(true);

class GoalReporter : public bench::TimingReporter {
  void ReportRuns(const std::vector<Run>& runs) override {
    bench::TimingReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_name.function_name == "SwitchHoldAgainstDirectWrites" && run.aggregate_name == "median")
        for (const char* name : {"hold_ns", "direct_ns", "ratio"}) hold_[name] = run.counters.at(name).value;
  }

  void printSummary(std::ostream& out) override {
    out << "\nAgainst goals" << medianNote() << ":\n";
    auto scripted = seconds("ScriptedFrame"), bare = seconds("BareFrame");
    if (scripted && bare) {
      double cost = *scripted - *bare;
      out << "  300 volumes with sensors and actions, 200 holding switches, 50 timers: " << cost * 1e3
          << " ms a frame over the bare scene's " << *bare * 1e3 << " ms (goal < 0.2 ms)  "
          << (cost < 0.2e-3 ? "ok" : "MISSED") << "\n";
    }
    if (hold_.count("ratio")) {
      out << "  switch hold: " << hold_["hold_ns"] << " ns a switch, against " << hold_["direct_ns"]
          << " ns writing its two targets directly: " << hold_["ratio"] << "x (goal <= 3x)  "
          << (hold_["ratio"] <= 3 ? "ok" : "MISSED") << "\n";
    }
  }

  std::map<std::string, double> hold_;
};

}  // namespace
}  // namespace somnia

int main(int argc, char** argv) {
  somnia::GoalReporter reporter;
  return somnia::bench::runBenchmarks(argc, argv, reporter);
}
