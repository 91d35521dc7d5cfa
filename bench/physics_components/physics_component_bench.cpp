// The physics components must add little to the physics layer they wrap. Each case runs twice in one
// run: through the components, the module and Physics::raycast, and on a bare PhysicsWorld holding the
// same shapes (the baseline). The run ends with the component times, their ratio to the baseline and
// the goals.
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "timing_reporter.h"

#include "platform/core/core_components.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics.h"
#include "platform/physics/components/physics_components.h"
#include "platform/physics/components/physics_events.h"
#include "platform/physics/components/physics_module.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/render/render_components.h"

namespace somnia {
namespace {

// Deterministic numbers so every run builds the same scene.
class Numbers {
 public:
  // The state starts at the seed itself, so two generators with the same seed give the same
  // numbers in the same order. Paired cases rely on this to share their content and their kicks.
  explicit Numbers(std::uint32_t seed) : state_(seed) {}
  float next() {  // [0, 1)
    // Unsigned arithmetic wraps modulo 2^32, so the product may overflow and no explicit modulo is
    // needed.
    state_ = state_ * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. The largest result is
    // 16777215 / 16777216, so 1 is never returned.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }
  float range(float low, float high) { return low + (high - low) * next(); }

 private:
  std::uint32_t state_;
};

// Counts the physics events its object hears, so that delivery is part of the cost.
class EventCounter : public Component, public ITriggerHandler, public ICollisionHandler {
 public:
  // One total shared by all instances, so a case must reset it before counting.
  static inline std::size_t events = 0;
  void onTriggerEnter(Collider&) override { ++events; }
  void onTriggerStay(Collider&) override { ++events; }
  void onTriggerExit(Collider&) override { ++events; }
  void onCollisionEnter(const Collision&) override { ++events; }
  void onCollisionExit(const Collision&) override { ++events; }
  static void describe(TypeBuilder<EventCounter>&) {}
};

std::unique_ptr<Engine> runningEngine() {
  auto engine = std::make_unique<Engine>();
  engine->startScene(std::make_unique<Scene>("bench", 0));
  return engine;
}

// ---- a fixed step: 500 trigger volumes on a 100 x 100 m floor, 50 balls rolling through them ----------

struct StepContent {
  std::vector<Vec3> triggers;
  std::vector<Vec3> balls;
  // Lays the volumes out in 25 columns 4 m apart and 20 rows 5 m apart: i = 499 is column 24, row
  // 19, so x = 98 and z = 97. As boxes 2 m a side centred at y = 1 they stand on the floor's top
  // at y = 0 and do not overlap.
  StepContent() {
    for (int i = 0; i < 500; ++i)
      triggers.push_back({static_cast<float>(i % 25) * 4.0f + 2.0f, 1.0f, static_cast<float>(i / 25) * 5.0f + 2.0f});
    Numbers n(7);
    // A ball of radius 0.5 m centred at y = 0.5 touches the floor from the start.
    for (int i = 0; i < 50; ++i) balls.push_back({n.range(5, 95), 0.5f, n.range(5, 95)});
  }
};

// Mirrors LayerStep: same content, warm-up and kick seed, so a change to one must be made in the
// other or their ratio loses its meaning. It calls the module's fixed step directly, not a whole
// engine frame, so other per-frame work stays out of the time.
void ComponentStep(benchmark::State& state) {
  StepContent content;
  auto engine = runningEngine();
  Scene& scene = engine->scene();
  GameObject& floor = scene.createObject("Floor");
  floor.transform().setPosition({50, -0.5f, 50});
  floor.addComponent<BoxCollider>().size = {120, 1, 120};
  GameObject& volumes = scene.createObject("Volumes");
  for (Vec3 p : content.triggers) {
    GameObject& o = scene.createObject("Trigger", &volumes);
    o.transform().setPosition(p);
    auto& box = o.addComponent<BoxCollider>();
    box.size = {2, 2, 2};
    box.isTrigger = true;
    o.addComponent<EventCounter>();
  }
  std::vector<Rigidbody*> balls;
  for (Vec3 p : content.balls) {
    GameObject& o = scene.createObject("Ball");
    o.transform().setPosition(p);
    // The radius keeps its default here while LayerStep spells out 0.5 m; the two must match for
    // the cases to be comparable.
    o.addComponent<SphereCollider>();
    balls.push_back(&o.addComponent<Rigidbody>());
    o.addComponent<EventCounter>();
  }
  PhysicsModule& physics = PhysicsModule::of(*engine);
  // Ten steps outside the timed loop keep the cost of taking in the new objects out of the result.
  for (int i = 0; i < 10; ++i) physics.fixedStep(0.02f);
  Numbers n(11);
  int steps = 0;
  // Drops what the warm-up counted, and what an earlier call left behind, since the library may
  // call this function several times with growing iteration counts.
  EventCounter::events = 0;
  for (auto _ : state) {
    // Kicks fall on steps 0, 50, 100 and so on, one second apart at 0.02 s a step. They are part
    // of the timed work, here and in LayerStep.
    if (steps++ % 50 == 0)
      for (Rigidbody* b : balls) b->setVelocity({n.range(-4, 4), 0, n.range(-4, 4)});
    physics.fixedStep(0.02f);
  }
  state.counters["events/step"] = static_cast<double>(EventCounter::events) / static_cast<double>(steps);
}
BENCHMARK(ComponentStep)->Unit(benchmark::kMicrosecond);

// The baseline of ComponentStep: the same floor, volumes and balls made directly in a world, with
// no game objects and no event handlers.
void LayerStep(benchmark::State& state) {
  StepContent content;
  physics::PhysicsWorld world;
  physics::ColliderDesc floor;
  floor.shape = physics::BoxShape{Vec3(0.0f), {120, 1, 120}};
  floor.pose.position = {50, -0.5f, 50};
  world.createCollider(floor);
  for (Vec3 p : content.triggers) {
    physics::ColliderDesc d;
    d.shape = physics::BoxShape{Vec3(0.0f), {2, 2, 2}};
    d.pose.position = p;
    d.trigger = true;
    world.createCollider(d);
  }
  std::vector<physics::BodyId> balls;
  for (Vec3 p : content.balls) {
    physics::BodyId b = world.createBody(physics::BodyDesc{.pose = physics::Pose{p}});
    physics::ColliderDesc d;
    d.shape = physics::SphereShape{Vec3(0.0f), 0.5f};
    d.pose.position = p;
    d.body = b;
    world.createCollider(d);
    balls.push_back(b);
  }
  for (int i = 0; i < 10; ++i) world.step();
  // The same seed as in ComponentStep, so the balls get the same sequence of kicks.
  Numbers n(11);
  int steps = 0;
  for (auto _ : state) {
    if (steps++ % 50 == 0)
      for (physics::BodyId b : balls) world.setVelocity(b, {n.range(-4, 4), 0, n.range(-4, 4)});
    world.step();
  }
}
BENCHMARK(LayerStep)->Unit(benchmark::kMicrosecond);

// ---- ray casts among 10,000 static colliders --------------------------------------------------------

// Boxes and spheres (0.5-2 m) over a level 400 m across and 12 m tall, in groups of 100 under a parent
// object, and rays from random points in random directions, 60 m long.
struct RayContent {
  struct Item {
    bool sphere;
    Vec3 position;
    Quat rotation;
    // A sphere uses only x, as its diameter; a box uses all three as full edge lengths.
    Vec3 size;
  };
  std::vector<Item> items;
  std::vector<std::pair<Vec3, Vec3>> rays;
  explicit RayContent(int count) {
    Numbers n(12345);
    // The side grows with the square root of the count, which keeps 16 square metres of ground per
    // collider: 10,000 gives 100 * 4 = 400 m.
    float side = std::sqrt(static_cast<float>(count)) * 4.0f;
    for (int i = 0; i < count; ++i) {
      Item item;
      item.sphere = i % 3 == 0;
      item.position = {n.range(0, side), n.range(0, 12), n.range(0, side)};
      // A sphere draws no angles, so the numbers used per item vary. Changing the sphere rule
      // shifts everything drawn after it, the rays included.
      item.rotation = item.sphere ? Quat(1, 0, 0, 0) : quatFromEuler({n.range(0, 360), n.range(0, 360), 0});
      item.size = Vec3(n.range(0.5f, 2.0f), n.range(0.5f, 2.0f), n.range(0.5f, 2.0f));
      items.push_back(item);
    }
    // The count must stay 1024, because the cases pick a ray with the mask 1023. The small x
    // offset keeps a draw of three zeros from being normalised as a zero vector.
    for (int i = 0; i < 1024; ++i)
      rays.push_back({{n.range(0, side), n.range(0, 12), n.range(0, side)},
                      glm::normalize(Vec3(n.range(-1, 1), n.range(-0.3f, 0.3f), n.range(-1, 1)) + Vec3(0.01f, 0, 0))});
  }
};

struct RayEngine {
  // This initialiser runs before the constructor body, which needs the scene to exist already.
  std::unique_ptr<Engine> engine = runningEngine();
  explicit RayEngine(const RayContent& content) {
    Scene& scene = engine->scene();
    GameObject* group = nullptr;
    for (std::size_t i = 0; i < content.items.size(); ++i) {
      // True for i = 0, so the group is set before the first prop uses it; 10,000 items give 100
      // groups.
      if (i % 100 == 0) group = &scene.createObject("Group");
      const auto& item = content.items[i];
      GameObject& o = scene.createObject("Prop", group);
      o.transform().setPosition(item.position);
      o.transform().setRotation(item.rotation);
      if (item.sphere)
        o.addComponent<SphereCollider>().radius = item.size.x * 0.5f;
      else
        o.addComponent<BoxCollider>().size = item.size;
    }
    // Whole frames, run before any timing, so that the first measured cast does not pay for the
    // newly added colliders.
    for (int i = 0; i < 10; ++i) engine->runFrame(0.02f);
  }
};

// Built on the first call and then shared, so the ray cast cases all see the same shapes and rays.
RayContent& rayContent() {
  static RayContent content(10000);
  return content;
}

void ComponentRaycast(benchmark::State& state) {
  RayEngine scene(rayContent());
  const auto& rays = rayContent().rays;
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    // The mask equals i modulo 1024, so cast 1024 starts again at ray 0.
    const auto& [origin, direction] = rays[i++ & 1023];
    auto hit = Physics::raycast(*scene.engine, origin, direction, 60.0f);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  // By now i equals the number of casts. The share shows whether the rays really meet colliders; a
  // value near 0 would mean mostly misses were timed.
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(i);
}
BENCHMARK(ComponentRaycast);

// The baseline of ComponentRaycast: the same shapes, poses, ray order and 60 m limit, without game
// objects or parents.
void LayerRaycast(benchmark::State& state) {
  physics::PhysicsWorld world;
  for (const auto& item : rayContent().items) {
    physics::ColliderDesc d;
    if (item.sphere)
      d.shape = physics::SphereShape{Vec3(0.0f), item.size.x * 0.5f};
    else
      d.shape = physics::BoxShape{Vec3(0.0f), item.size};
    d.pose = physics::Pose{item.position, item.rotation};
    world.createCollider(d);
  }
  for (int i = 0; i < 10; ++i) world.step();
  const auto& rays = rayContent().rays;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [origin, direction] = rays[i++ & 1023];
    physics::RaycastQuery q;
    q.origin = origin;
    q.direction = direction;
    q.maxDistance = 60.0f;
    benchmark::DoNotOptimize(world.raycast(q));
  }
}
BENCHMARK(LayerRaycast);

// The first query after a frame phase: 10,000 static colliders and 10 that moved since the last one.
// The sync handles what moved; the baseline syncs every collider as every phase once did.
struct MovingProps {
  std::vector<Transform*> props;
  explicit MovingProps(Engine& engine) {
    for (std::size_t i = 0; i < 10; ++i) {
      // Takes the first prop of groups 0, 10, up to 90, which are items 0, 1000, up to 9000. The
      // scene must therefore hold at least 91 roots, in the order RayEngine made them, before this
      // runs.
      GameObject& group = *engine.scene().roots()[i * 10];
      props.push_back(&group.children()[0]->transform());
    }
  }
  void move(std::size_t frame) {
    // Even frames go 1 cm back and odd frames 1 cm forward, so the props change on each frame yet
    // never drift away from the layout.
    const float dx = frame % 2 ? 0.01f : -0.01f;
    for (Transform* t : props) t->setPosition(t->position() + Vec3(dx, 0, 0));
  }
};

void FirstRaycastOfAPhase(benchmark::State& state) {
  RayEngine scene(rayContent());
  PhysicsModule& physics = PhysicsModule::of(*scene.engine);
  MovingProps moving(*scene.engine);
  const auto& rays = rayContent().rays;
  std::size_t i = 0;
  for (auto _ : state) {
    // Moving the props and ending the phase are left out of the time; what remains is the cast
    // with any syncing it sets off.
    state.PauseTiming();
    moving.move(i);
    physics.afterInput();
    state.ResumeTiming();
    const auto& [origin, direction] = rays[i++ & 1023];
    benchmark::DoNotOptimize(Physics::raycast(*scene.engine, origin, direction, 60.0f));
  }
}
BENCHMARK(FirstRaycastOfAPhase)->Unit(benchmark::kMicrosecond);

void FirstRaycastSyncingEverything(benchmark::State& state) {
  RayEngine scene(rayContent());
  PhysicsModule& physics = PhysicsModule::of(*scene.engine);
  MovingProps moving(*scene.engine);
  const auto& rays = rayContent().rays;
  std::size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    moving.move(i);
    state.ResumeTiming();
    // Timed together with the cast, unlike the move above, because this full sync is the cost
    // being compared.
    physics.syncEverything();
    const auto& [origin, direction] = rays[i++ & 1023];
    benchmark::DoNotOptimize(Physics::raycast(*scene.engine, origin, direction, 60.0f));
  }
}
BENCHMARK(FirstRaycastSyncingEverything)->Unit(benchmark::kMicrosecond);

// After the table: the component cases against their bare-world baselines and the goals.
class GoalReporter : public bench::TimingReporter {
  // Times arrive in seconds and are scaled only for printing, so goals are compared in seconds:
  // 5e-6 is 5 us. A case without a result, as when a filter left it out, loses its line, and a
  // missing baseline only drops the comparison.
  void printSummary(std::ostream& out) override {
    out << "\nAgainst goals" << medianNote() << ":\n";
    if (auto step = seconds("ComponentStep")) {
      out << "  fixed step, 500 triggers + 50 bodies through the components: " << *step * 1e3 << " ms";
      if (auto layer = seconds("LayerStep")) out << ", " << *step / *layer << "x the bare world's step";
      out << " (goal < 1 ms)  " << (*step < 1e-3 ? "ok" : "MISSED") << "\n";
    }
    if (auto ray = seconds("ComponentRaycast")) {
      out << "  Physics::raycast, 10,000 colliders: " << *ray * 1e6 << " us";
      if (auto layer = seconds("LayerRaycast")) out << ", " << *ray / *layer << "x the bare world's ray cast";
      out << " (goal < 5 us)  " << (*ray < 5e-6 ? "ok" : "MISSED") << "\n";
    }
    if (auto first = seconds("FirstRaycastOfAPhase")) {
      out << "  first ray cast of a frame phase, 10,000 static colliders and 10 moved: " << *first * 1e6 << " us";
      if (auto all = seconds("FirstRaycastSyncingEverything")) out << " (" << *all * 1e6 << " us syncing every collider)";
      out << " (goal < 10 us)  " << (*first < 10e-6 ? "ok" : "MISSED") << "\n";
    }
  }
};

// The areas measured here, and the bench's own components (under the tests' reserved prefix).
void registerBenchAreas(ComponentRegistry& registry) {
  registerCoreComponents(registry);
  registerPhysicsComponents(registry);
  registerRenderComponents(registry);
  registry.add<EventCounter>("Test_EventCounter");
}

}  // namespace
}  // namespace somnia

// Registration comes first, before any case builds an engine and adds components to it.
int main(int argc, char** argv) {
  somnia::registerBenchAreas(somnia::ComponentRegistry::instance());
  somnia::GoalReporter reporter;
  return somnia::bench::runBenchmarks(argc, argv, reporter);
}
