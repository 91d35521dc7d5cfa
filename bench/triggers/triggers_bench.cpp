// The scripted-event components in a chapter-sized scene: 300 trigger volumes, each with a proximity sensor
// (running an instruction object) and a proximity action, crossed by 20 moving bodies; 200 switches holding
// their camera filters every frame; 50 run-out timers acting every frame. The same scene without these
// components is the baseline, so the difference is their cost. A second pair of cases times the switches'
// per-frame hold against direct writes of the same enabled flags.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "timing_reporter.h"

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/rigidbody.h"
#include "triggers/instructions.h"
#include "triggers/actions.h"
#include "triggers/switches.h"
#include "triggers/timers.h"
#include "triggers/triggers_components.h"

namespace somnia {
namespace {

constexpr int kVolumes = 300, kSwitches = 200, kTimers = 50, kVisitors = 20;

struct Chapter {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  std::vector<GameObject*> visitors;
  std::vector<Switch*> switches;
  std::vector<Component*> filters;  // the switches' targets, two per switch
  long frame = 0;

  explicit Chapter(bool scripted) {
    registerTriggersComponents(ComponentRegistry::instance());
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
      auto& t = static_cast<TimedShowHide&>(scene.createObject("Timer" + std::to_string(i)).addComponent("SHOW_TIMER"));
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

// The hold as the frame does it: each switch's update, through the component.
void SwitchHold(benchmark::State& state) {
  Chapter chapter(true);
  std::vector<Component*> updates(chapter.switches.begin(), chapter.switches.end());
  for (auto _ : state) {
    for (Component* s : updates) s->update();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(SwitchHold)->Repetitions(5)->ReportAggregatesOnly(true);

// The baseline: the same enabled flags written directly, two per switch.
void DirectWrite(benchmark::State& state) {
  Chapter chapter(true);
  for (auto _ : state) {
    for (Component* f : chapter.filters) f->setEnabled(false);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DirectWrite)->Repetitions(5)->ReportAggregatesOnly(true);

class GoalReporter : public bench::TimingReporter {
  void printSummary(std::ostream& out) override {
    out << "\nAgainst goals" << medianNote() << ":\n";
    auto scripted = seconds("ScriptedFrame"), bare = seconds("BareFrame");
    if (scripted && bare) {
      double cost = *scripted - *bare;
      out << "  300 volumes with sensors and actions, 200 holding switches, 50 timers: " << cost * 1e3
          << " ms a frame over the bare scene's " << *bare * 1e3 << " ms (goal < 0.2 ms)  "
          << (cost < 0.2e-3 ? "ok" : "MISSED") << "\n";
    }
    auto hold = seconds("SwitchHold"), direct = seconds("DirectWrite");
    if (hold && direct) {
      out << "  switch hold: " << *hold / kSwitches * 1e9 << " ns a switch, " << *hold / *direct
          << "x direct writes of its targets (goal <= 3x)  " << (*hold <= 3 * *direct ? "ok" : "MISSED") << "\n";
    }
  }
};

}  // namespace
}  // namespace somnia

int main(int argc, char** argv) {
  somnia::GoalReporter reporter;
  return somnia::bench::runBenchmarks(argc, argv, reporter);
}
