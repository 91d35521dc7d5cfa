#pragma once
// The physics service of an engine: one physics world and one navigation per scene, kept in step with
// the scene's colliders, bodies, controllers and agents, and the source of their events.
//
// Each fixed step: sync transforms and parameters into the world, step it, write rigid bodies back to
// their transforms, deliver trigger and collision events. Each frame, before rendering: navigation
// agents and tweens. Queries sync first when anything may have changed since the last sync.
//
// A sync costs what moved: only colliders on objects in the scene's list of moved objects (and below them)
// have their poses, layers, flags, shapes and bodies brought up to date for queries. Every collider's
// parameters (trigger flag, shape) are compared at each fixed step and at Physics::syncTransforms; between
// them queries compare only the colliders added since then, those out of the world for a bad shape, and,
// when any mesh was edited, the mesh colliders.
#include <cstdint>
#include <set>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/linear_tween.h"
#include "platform/physics/navigation.h"
#include "platform/physics/physics_world.h"

namespace somnia {

class Collider;
class Rigidbody;
class NavMeshAgent;
class NavMeshSurface;

class PhysicsModule : public EngineModule {
 public:
  explicit PhysicsModule(Engine& engine);
  ~PhysicsModule() override;

  // The engine's physics module; raises EngineFailure when it is not installed.
  static PhysicsModule& of(Engine& engine);

  Engine& engine() const { return engine_; }
  physics::PhysicsWorld& world() { return *world_; }
  // The navigation, with its mesh built first if a surface is waiting for one.
  physics::Navigation& navigation();
  // The navigation as it is (agents join it while the scene wakes, before the mesh is built).
  physics::Navigation& navigationForAgents() { return *navigation_; }

  // Syncs the world with the scene if anything may have changed since the last sync.
  void prepareQueries();
  // Syncs now.
  void syncNow();
  // Syncs every collider's pose, flags and body, moved or not (as after a change of rigid bodies).
  void syncEverything();

  Collider* colliderOf(physics::ColliderId id) const;
  // The nearest registered Rigidbody on `object` or above it.
  Rigidbody* bodyAbove(const GameObject& object) const;

  Vec3 gravity() const { return gravity_; }
  void setGravity(Vec3 g);

  // Builds the navigation mesh from the scene as it stands; false on failure (logged).
  bool buildNavigation();

  void moveTo(GameObject& object, Vec3 target, float seconds);
  void stopTween(const GameObject& object);
  bool tweening(const GameObject& object) const;

  // Components register while active and enabled.
  void add(Collider& c);
  void remove(Collider& c);
  void add(Rigidbody& b);
  void remove(Rigidbody& b);
  void add(NavMeshAgent& a);
  void remove(NavMeshAgent& a);
  void add(NavMeshSurface& s);
  void remove(NavMeshSurface& s);
  // A collider's world handle, for events and hits.
  void mapCollider(physics::ColliderId id, Collider& c);
  // A collider leaves the world: forgets its handle and delivers the exits of what it touched.
  void colliderLeft(Collider& c, physics::ColliderId id);
  void bodiesChanged() { everything_ = true; stale_ = true; }
  // A collider whose parameters every query compares until the next full pass (or, while it is out of the
  // world, until it enters).
  void watch(Collider& c);

  void sceneStarted(Scene& scene) override;
  void sceneEnding(Scene& scene) override;
  void fixedStep(float dt) override;
  void afterInput() override { stale_ = true; }
  void beforeRender() override;
  void endFrame() override { stale_ = true; }

 private:
  struct Contact {
    physics::ColliderId a, b;
    bool trigger;
    auto operator<=>(const Contact&) const = default;
  };
  struct TweenState {
    Ref<GameObject> object;
    physics::LinearTween tween;
    double startTime;  // scaled time when it was asked for; it moves from the next frame on
    double elapsed = 0;
  };
  struct Slot {
    std::uint32_t generation = 0;
    Collider* collider = nullptr;
  };

  template <class T>
  static void enrol(std::vector<T*>& list, T& item);
  template <class T>
  static void unenrol(std::vector<T*>& list, T& item);
  bool accepts(const Component& c) const;
  void report(const Component& c, const std::exception& e) const;
  enum class Parameters { Watched, All };
  void sync(Parameters parameters);
  void unwatch(Collider& c);
  void syncCollider(Collider& c, bool reattach);
  void syncBelow(GameObject& object, bool reattach);
  void dispatch();
  // `pair`, for enters and stays: the delivery stops once a handler has ended the contact.
  void deliverTrigger(physics::ContactKind kind, Collider& self, Collider& other, const Contact* pair);
  void deliverCollision(physics::ContactKind kind, Collider& self, Collider& other, const physics::ContactEvent* e,
                        bool selfIsA, const Contact* pair);
  template <class F>
  void deliverTo(Collider& self, const char* callback, const Contact* pair, F&& call);
  template <class F>
  void deliverToObject(GameObject& object, const char* callback, const Contact* pair, F& call);
  void advanceAgents(float dt);
  void advanceTweens(float dt);
  void resetWorld();

  Engine& engine_;
  std::unique_ptr<physics::PhysicsWorld> world_;
  std::unique_ptr<physics::Navigation> navigation_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};

  std::vector<Collider*> colliders_;
  std::vector<Rigidbody*> bodies_;
  std::vector<NavMeshAgent*> agents_;
  std::vector<NavMeshSurface*> surfaces_;
  std::unordered_map<const GameObject*, Rigidbody*> bodyByObject_;
  std::unordered_map<const GameObject*, Collider*> collidersOn_;  // the first; the rest through nextOnObject_
  std::vector<Collider*> watched_;  // parameters compared at every query sync
  std::vector<Collider*> meshColliders_;  // compared when any mesh was edited
  unsigned long meshEdits_ = 0;
  std::vector<Slot> slots_;  // by collider handle index
  std::set<Contact> contacts_;  // pairs touching, as delivered
  std::vector<TweenState> tweens_;
  std::vector<physics::ContactEvent> events_;

  const Scene* endingScene_ = nullptr;
  bool stale_ = true;       // a frame phase began: rigid bodies' parameters may have changed
  bool everything_ = true;  // every collider needs a sync, moved or not
  bool navigationWanted_ = false;  // a surface is waiting for the mesh to be built
};

}  // namespace somnia
