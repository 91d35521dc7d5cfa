// Ray casts must stay cheap as levels grow: the world's broadphase ray cast is measured against a
// brute-force loop over the same colliders (an AABB slab test, then an exact ray-box or ray-sphere
// test), at 1,000 and 10,000 colliders. The run ends with each brute-force time as a multiple of the
// world's. A fixed step with 500 trigger volumes and 50 moving bodies is measured on its own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "timing_reporter.h"
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/navigation.h"
#include "platform/physics/physics_world.h"

namespace {

using namespace somnia::physics;

// Deterministic numbers so every run builds the same scene.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed) {}
  float next() {  // [0, 1)
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }
  float range(float low, float high) { return low + (high - low) * next(); }

 private:
  std::uint32_t state_;
};

struct Item {
  bool sphere;
  glm::vec3 position;
  glm::quat rotation;
  glm::vec3 half;  // box half extents; x is the sphere radius
  glm::vec3 low, high;
};

// Colliders spread over a level-like area (wide, 12 m tall) with the same density at every count,
// and rays from random points in random directions, 60 m long.
struct RayScene {
  PhysicsWorld world;
  std::vector<Item> items;
  std::vector<RaycastQuery> rays;

  explicit RayScene(int count) {
    Random random(12345);
    float side = std::sqrt(static_cast<float>(count)) * 4.0f;
    for (int i = 0; i < count; ++i) {
      Item item;
      item.sphere = i % 3 == 0;
      item.position = {random.range(0, side), random.range(0, 12), random.range(0, side)};
      glm::vec3 axis = glm::normalize(glm::vec3(random.range(-1, 1), random.range(-1, 1), random.range(-1, 1)) +
                                      glm::vec3(0, 0.01f, 0));
      item.rotation = item.sphere ? glm::quat(1, 0, 0, 0) : glm::angleAxis(random.range(0, 6.28f), axis);
      item.half = item.sphere ? glm::vec3(random.range(0.25f, 1.0f))
                              : glm::vec3(random.range(0.25f, 1.0f), random.range(0.25f, 1.0f), random.range(0.25f, 1.0f));
      glm::mat3 m = glm::mat3_cast(item.rotation);
      glm::vec3 extent = item.sphere ? item.half
                                     : glm::abs(m[0]) * item.half.x + glm::abs(m[1]) * item.half.y + glm::abs(m[2]) * item.half.z;
      item.low = item.position - extent;
      item.high = item.position + extent;
      ColliderDesc d;
      if (item.sphere) d.shape = SphereShape{glm::vec3(0.0f), item.half.x};
      else d.shape = BoxShape{glm::vec3(0.0f), item.half * 2.0f};
      d.pose = Pose{item.position, item.rotation};
      world.createCollider(d);
      items.push_back(item);
    }
    auto insideAny = [&](glm::vec3 p) {
      for (const Item& item : items)
        if (glm::all(glm::greaterThanEqual(p, item.low)) && glm::all(glm::lessThanEqual(p, item.high))) return true;
      return false;
    };
    while (rays.size() < 1024) {
      RaycastQuery q;
      q.origin = {random.range(0, side), random.range(0, 12), random.range(0, side)};
      if (insideAny(q.origin)) continue;  // rays starting inside a collider miss it by design
      q.direction = glm::normalize(glm::vec3(random.range(-1, 1), random.range(-0.3f, 0.3f), random.range(-1, 1)) +
                                   glm::vec3(0.01f, 0, 0));
      q.maxDistance = 60.0f;
      rays.push_back(q);
    }
  }
};

// Entry distance of a ray into a box [low, high], or infinity.
float slab(glm::vec3 origin, glm::vec3 inverse, glm::vec3 low, glm::vec3 high, float limit) {
  glm::vec3 t0 = (low - origin) * inverse, t1 = (high - origin) * inverse;
  glm::vec3 near = glm::min(t0, t1), far = glm::max(t0, t1);
  float enter = std::max({near.x, near.y, near.z, 0.0f});
  float exit = std::min({far.x, far.y, far.z, limit});
  return enter <= exit ? enter : std::numeric_limits<float>::infinity();
}

float exactHit(const Item& item, glm::vec3 origin, glm::vec3 direction, float limit) {
  if (item.sphere) {
    glm::vec3 oc = origin - item.position;
    float b = glm::dot(oc, direction);
    float c = glm::dot(oc, oc) - item.half.x * item.half.x;
    float disc = b * b - c;
    if (disc < 0) return std::numeric_limits<float>::infinity();
    float t = -b - std::sqrt(disc);
    return t >= 0 && t <= limit ? t : std::numeric_limits<float>::infinity();
  }
  glm::quat inverse = glm::conjugate(item.rotation);
  glm::vec3 localOrigin = inverse * (origin - item.position);
  glm::vec3 localDirection = inverse * direction;
  return slab(localOrigin, 1.0f / localDirection, -item.half, item.half, limit);
}

float bruteForce(const RayScene& scene, const RaycastQuery& q) {
  glm::vec3 inverse = 1.0f / q.direction;
  float best = q.maxDistance;
  bool hit = false;
  for (const Item& item : scene.items) {
    if (slab(q.origin, inverse, item.low, item.high, best) > best) continue;
    float t = exactHit(item, q.origin, q.direction, best);
    if (t <= best) {
      best = t;
      hit = true;
    }
  }
  return hit ? best : -1.0f;
}

std::map<int, std::unique_ptr<RayScene>>& scenes() {
  static std::map<int, std::unique_ptr<RayScene>> built;
  return built;
}

RayScene& sceneOf(int count) {
  auto& slot = scenes()[count];
  if (!slot) {
    slot = std::make_unique<RayScene>(count);
    for (int i = 0; i < 10; ++i) slot->world.step();  // as in a running game, where the tree has settled
  }
  return *slot;
}

void Raycast(benchmark::State& state) {
  RayScene& scene = sceneOf(static_cast<int>(state.range(0)));
  // Both methods must agree before their times mean anything. Bullet rounds box edges by its
  // collision margin (up to 4 cm), so a ray grazing an edge may differ by that much or miss.
  int exact = 0;
  for (const RaycastQuery& q : scene.rays) {
    auto hit = scene.world.raycast(q);
    float expected = bruteForce(scene, q);
    if (hit && expected >= 0 && std::abs(hit->distance - expected) > 0.05f) {
      state.SkipWithError("world ray cast and brute force disagree");
      return;
    }
    exact += hit.has_value() == (expected >= 0) && (!hit || std::abs(hit->distance - expected) < 2e-3f);
  }
  if (exact < static_cast<int>(scene.rays.size()) * 97 / 100) {
    state.SkipWithError("world ray cast and brute force disagree on too many rays");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(scene.world.raycast(scene.rays[i++ & 1023]));
}
BENCHMARK(Raycast)->Arg(1000)->Arg(10000);

void RaycastBruteForce(benchmark::State& state) {
  RayScene& scene = sceneOf(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bruteForce(scene, scene.rays[i++ & 1023]));
}
BENCHMARK(RaycastBruteForce)->Arg(1000)->Arg(10000);

// 500 trigger volumes on a 100 x 100 m floor and 50 balls rolling through them, kicked in a new
// direction every second.
void StepTriggersAndBodies(benchmark::State& state) {
  PhysicsWorld world;
  ColliderDesc floor;
  floor.shape = BoxShape{glm::vec3(0.0f), {120, 1, 120}};
  floor.pose.position = {50, -0.5f, 50};
  world.createCollider(floor);
  for (int i = 0; i < 500; ++i) {
    ColliderDesc d;
    d.shape = BoxShape{glm::vec3(0.0f), {2, 2, 2}};
    d.pose.position = {static_cast<float>(i % 25) * 4.0f + 2.0f, 1.0f, static_cast<float>(i / 25) * 5.0f + 2.0f};
    d.trigger = true;
    world.createCollider(d);
  }
  Random random(7);
  std::vector<BodyId> balls;
  for (int i = 0; i < 50; ++i) {
    glm::vec3 p(random.range(5, 95), 0.5f, random.range(5, 95));
    BodyId b = world.createBody(BodyDesc{.pose = Pose{p}});
    ColliderDesc d;
    d.shape = SphereShape{glm::vec3(0.0f), 0.5f};
    d.pose.position = p;
    d.body = b;
    world.createCollider(d);
    balls.push_back(b);
  }
  for (int i = 0; i < 10; ++i) world.step();
  int steps = 0;
  std::size_t events = 0;
  for (auto _ : state) {
    if (steps++ % 50 == 0)
      for (BodyId b : balls) world.setVelocity(b, {random.range(-4, 4), 0, random.range(-4, 4)});
    world.step();
    events += world.events().size();
  }
  state.counters["events/step"] = static_cast<double>(events) / static_cast<double>(steps);
}
BENCHMARK(StepTriggersAndBodies)->Unit(benchmark::kMicrosecond);

// A player walking a room with walls, the per-frame cost of the character controller.
void ControllerSimpleMove(benchmark::State& state) {
  PhysicsWorld world;
  ColliderDesc floor;
  floor.shape = BoxShape{glm::vec3(0.0f), {20, 1, 20}};
  floor.pose.position = {0, -0.5f, 0};
  world.createCollider(floor);
  for (int side = 0; side < 4; ++side) {
    ColliderDesc wall;
    wall.shape = BoxShape{glm::vec3(0.0f), side < 2 ? glm::vec3(20, 3, 1) : glm::vec3(1, 3, 20)};
    float at = (side % 2 == 0 ? 1.0f : -1.0f) * 8.0f;
    wall.pose.position = side < 2 ? glm::vec3(0, 1.5f, at) : glm::vec3(at, 1.5f, 0);
    world.createCollider(wall);
  }
  ControllerDesc d;
  d.centre = {0, 1, 0};
  ControllerId player = world.createController(d);
  float angle = 0.0f;
  for (auto _ : state) {
    angle += 0.01f;
    world.simpleMove(player, {3.0f * std::sin(angle), 0, 3.0f * std::cos(angle * 0.7f)}, 0.016f);
  }
}
BENCHMARK(ControllerSimpleMove);

// Twenty agents crossing a room around a wall, one frame of crowd update.
void NavigationUpdate(benchmark::State& state) {
  NavGeometry geometry;
  geometry.addBox({0, -0.5f, 0}, {30, 1, 30});
  geometry.addBox({0, 1, 0}, {10, 2, 1});
  Navigation nav;
  nav.build(geometry);
  std::vector<AgentId> agents;
  for (int i = 0; i < 20; ++i) agents.push_back(nav.addAgent(AgentDesc{.position = {-10.0f + static_cast<float>(i), 0, -10}}));
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 300 == 0)
      for (std::size_t i = 0; i < agents.size(); ++i)
        nav.setDestination(agents[i], {10.0f - static_cast<float>(i), 0, frame % 600 < 300 ? 10.0f : -10.0f});
    nav.update(0.016f);
  }
}
BENCHMARK(NavigationUpdate)->Unit(benchmark::kMicrosecond);

// After the table: how many times faster the world's ray cast is than the brute-force loop, and the goals.
class GoalReporter : public somnia::bench::TimingReporter {
  void printSummary(std::ostream& out) override {
    out << "\nAgainst goals" << medianNote() << ":\n";
    for (const char* count : {"1000", "10000"}) {
      auto world = seconds(std::string("Raycast/") + count);
      auto brute = seconds(std::string("RaycastBruteForce/") + count);
      if (!world || !brute) continue;
      double speedup = *brute / *world, micros = *world * 1e6;
      out << "  ray cast, " << count << " colliders: " << micros << " us, " << speedup << "x faster than brute force";
      if (std::string(count) == "10000")
        out << " (goal < 5 us and >= 20x)  " << (micros < 5.0 && speedup >= 20.0 ? "ok" : "MISSED");
      out << "\n";
    }
    if (auto step = seconds("StepTriggersAndBodies"))
      out << "  step, 500 triggers + 50 bodies: " << *step * 1e3 << " ms (goal < 1 ms)  " << (*step < 1e-3 ? "ok" : "MISSED")
          << "\n";
  }
};

}  // namespace

int main(int argc, char** argv) {
  GoalReporter reporter;
  return somnia::bench::runBenchmarks(argc, argv, reporter);
}
