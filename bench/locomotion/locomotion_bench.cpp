// One frame of a walking player, at 50 physics steps a second (one step a frame): the movement components'
// own work (a held-button walker, the head turner and the walk-in-place filter) beside the character
// controller's sweep, which the walker asks for, in a level of 120 boxes. The components must add at most
// 10 % to the sweep.
//
//   ControllerSweep     CharacterController::simpleMove along the view (the baseline)
//   MovementComponents  VRAutowalk2 (its controller off, so no sweep), RotatingPlayer_V2 and WalkingFilter_V2
//                       (moving its rigid body) with the accelerometer bobbing at 2 Hz
//   WalkingPlayerFrame  both together, the walker's controller on
#include <cmath>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "timing_reporter.h"

#include "locomotion/head_turning.h"
#include "locomotion/locomotion_components.h"
#include "locomotion/walk_in_place.h"
#include "locomotion/walkers.h"
#include "platform/core/engine.h"
#include "platform/core/head_tracker.h"
#include "platform/physics/components/character_controller.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/render/camera.h"

namespace somnia {
namespace {

constexpr float kStep = 0.02f;

// A floor of 60 x 60 m with 120 boxes (walls, steps, crates) around the player, the player body with its
// controller and walker, its head camera, and the walking-in-place body with its filter and turner.
struct WalkingPlayer {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  CharacterController* controller = nullptr;
  Walker* walker = nullptr;
  RotatingPlayerV2* turner = nullptr;
  WalkingFilterV2* filter = nullptr;
  GameObject* head = nullptr;
  double clock = 0;

  WalkingPlayer() {
    registerLocomotionComponents(ComponentRegistry::instance());
    engine->startScene(std::make_unique<Scene>("bench", 0));
    Scene& scene = engine->scene();
    GameObject& floor = scene.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = {60, 1, 60};
    for (int i = 0; i < 120; ++i) {
      GameObject& box = scene.createObject("Box" + std::to_string(i));
      const float a = 0.37f * static_cast<float>(i), r = 3.0f + 0.2f * static_cast<float>(i);
      box.transform().setPosition({std::cos(a) * r, 0.5f, std::sin(a) * r});
      box.addComponent<BoxCollider>().size = {1 + 0.01f * static_cast<float>(i % 7), 1, 0.5f};
    }
    GameObject& player = scene.createObject("Player");
    player.setTag("Player");
    controller = &player.addComponent<CharacterController>();
    controller->height = 1.8f;
    controller->radius = 0.3f;
    controller->center = {0, 0.9f, 0};
    head = &scene.createObject("Head", &player);
    head->setTag("MainCamera");
    head->transform().setLocalPosition({0, 1.7f, 0});
    head->addComponent<Camera>();
    head->addComponent<HeadTracker>();
    walker = static_cast<Walker*>(&player.addComponent("VRAutowalk2"));

    GameObject& body = scene.createObject("Body");
    body.transform().setPosition({0, 0, -20});
    body.addComponent<Rigidbody>();
    body.addComponent<BoxCollider>().size = {0.5f, 1.8f, 0.5f};
    GameObject& follower = scene.createObject("Follower", &body);
    GameObject& rig = scene.createObject("cardB");
    filter = static_cast<WalkingFilterV2*>(&body.addComponent("WalkingFilter_V2"));
    filter->debugAccelerationOn = false;
    filter->hasAnimation = false;
    filter->head = head;
    filter->speedFactor = 0.005f;
    filter->walkMinTime = 0.5f;
    turner = static_cast<RotatingPlayerV2*>(&body.addComponent("RotatingPlayer_V2"));
    turner->cardB = &rig;
    turner->player = &body;
    turner->head = head;
    turner->referenceFollower = &follower;
    turner->angleTHmin = turner->angleTHmax = 30;
    turner->invertDirectionAxis = false;

    engine->inputSource = [](Input& in) {
      in.setButtonHeld("Fire1", true);
      in.setHeadRotation(quatFromEuler({5, 50, 0}));  // beyond the turner's threshold: it keeps turning
    };
    engine->runFrame(kStep);  // starts everything
    clock = engine->time().fixedTime;
  }

  // The frame's input and clocks, as the engine's frame would set them for a physics step.
  void nextStep() {
    clock += kStep;
    Time& time = engine->time();
    time.fixedTime = clock;
    time.deltaTime = kStep;
    engine->input().setAcceleration({0, -1.0f + 0.45f * static_cast<float>(std::sin(2 * M_PI * 2 * clock)), 0});
  }
  void movementComponents() {
    walker->update();
    turner->fixedUpdate();
    filter->fixedUpdate();
  }
  // Keeps the player near the middle of the level, so every case sweeps among the same boxes.
  void recentre() {
    if (glm::length(controller->transform().position()) > 2.5f) controller->transform().setPosition({0, 0.08f, 0});
  }
};

void ControllerSweep(benchmark::State& state) {
  WalkingPlayer p;
  const Vec3 velocity = p.head->transform().forward() * 3.0f;
  for (auto _ : state) {
    p.nextStep();
    benchmark::DoNotOptimize(p.controller->simpleMove(velocity));
    p.recentre();
  }
  if (p.controller->velocity() == Vec3(0.0f)) state.SkipWithError("the controller did not move");
}
BENCHMARK(ControllerSweep)->Unit(benchmark::kMicrosecond);

void MovementComponents(benchmark::State& state) {
  WalkingPlayer p;
  p.controller->setEnabled(false);  // the walker's own work without the sweep it asks for
  int walked = 0;
  for (auto _ : state) {
    p.nextStep();
    p.movementComponents();
    walked += p.filter->walking();
  }
  // A second of bobbing holds a few steps; shorter calibration runs cannot show one.
  if (state.iterations() >= 50 && (!p.walker->moveForward() || walked == 0)) state.SkipWithError("the player did not walk");
}
BENCHMARK(MovementComponents)->Unit(benchmark::kMicrosecond);

void WalkingPlayerFrame(benchmark::State& state) {
  WalkingPlayer p;
  for (auto _ : state) {
    p.nextStep();
    p.movementComponents();
    p.recentre();
  }
  if (p.controller->velocity() == Vec3(0.0f)) state.SkipWithError("the controller did not move");
}
BENCHMARK(WalkingPlayerFrame)->Unit(benchmark::kMicrosecond);

class GoalReporter : public bench::TimingReporter {
  void printSummary(std::ostream& out) override {
    auto sweep = seconds("ControllerSweep"), own = seconds("MovementComponents");
    if (!sweep || !own) return;
    out << "\nAgainst goals" << medianNote() << ":\n";
    out << "  controller sweep " << *sweep * 1e6 << " us; the movement components' own work " << *own * 1e6
        << " us, " << 100 * *own / *sweep << " % of the sweep (goal <= 10 %)  " << (*own <= 0.1 * *sweep ? "ok" : "MISSED")
        << "\n";
    if (auto frame = seconds("WalkingPlayerFrame")) out << "  a walking player's frame, both together: " << *frame * 1e6 << " us\n";
  }
};

}  // namespace
}  // namespace somnia

int main(int argc, char** argv) {
  somnia::GoalReporter reporter;
  return somnia::bench::runBenchmarks(argc, argv, reporter);
}
