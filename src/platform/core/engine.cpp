/*
 * Runs a scene frame by frame: it wakes, starts, updates and destroys components, resumes
 * routines, fires delayed calls, drives the modules and switches scenes. runFrame fixes the order
 * of these phases. Starts, destructions and loadScene requests made in callbacks are queued and
 * carried out at set points of the frame. Flags on each component (awoken_, started_,
 * enableCalled_) are set before the matching callback, so that nested changes do not deliver it
 * twice. A std::exception from a frame hook or a routine is logged by reportFailure, and the frame
 * goes on.
 */
#include "platform/core/engine.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/core/head_tracker.h"
#include "platform/core/registry.h"
#include "platform/store/settings_store.h"

extern char** environ;

namespace somnia {

namespace {
// Whatever is not one of the first three hooks lands in slot 3, used here for kHookGUI. A new hook
// needs its own case, or it would share that list.
int hookSlot(unsigned hook) {
  switch (hook) {
    case kHookUpdate: return 0;
    case kHookFixedUpdate: return 1;
    case kHookLateUpdate: return 2;
    default: return 3;
  }
}
}  // namespace

// The initialisers read config_, not the moved-from parameter, so config_ must stay declared
// before screen_, random_ and assets_.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)), screen_(config_.screen), random_(config_.seed), assets_(config_.contentRoot) {
  ComponentRegistry::instance().installModules(*this);
}

Engine::~Engine() {
  for (auto& load : backgroundLoads_) load->build.reset();  // a handle may outlive the engine
  // Teardown calls back into components, which may use the engine, so it runs while the scene and
  // the engine's members still exist.
  if (scene_) tearDownScene(*scene_);
  scene_.reset();
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
}

void Engine::setSettings(std::unique_ptr<SettingsStore> store) { settings_ = std::move(store); }

SettingsStore& Engine::settings() {
  // Without a store from setSettings, the first call creates an in-memory one that later calls
  // share.
  if (!settings_) settings_ = SettingsStore::openInMemory();
  return *settings_;
}

void Engine::setTimeScale(float scale) {
  // The negated comparison also catches NaN, for which "scale < 0" would be false.
  if (!(scale >= 0.0f) || !std::isfinite(scale)) {
    log_.error("Time scale must be a finite number of 0 or more, got " + std::to_string(scale));
    return;
  }
  time_.timeScale = scale;
}

// --- scenes ---

std::optional<int> Engine::resolveScene(const std::string& name) const { return buildList_.indexOf(name); }

void Engine::loadScene(const std::string& name) {
  auto index = resolveScene(name);
  if (!index) {
    log_.error("Scene '" + name + "' couldn't be loaded because it is not in the build list");
    return;
  }
  // Only records the request; applySceneRequests acts on it at the end of the frame, and a later
  // request in the same frame replaces this one.
  pendingLoad_ = *index;
}

void Engine::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.scenes.size())) {
    log_.error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded because it is not in the build list");
    return;
  }
  pendingLoad_ = buildIndex;
}

// The index is not checked here. Callers take it from resolveScene or from loadScene(int), which
// tests the range.
std::unique_ptr<SceneBuild> Engine::beginBuild(int index) {
  if (!sceneSource_) throw SceneLoadError("no scene source is set");
  return sceneSource_->begin(*this, buildList_.scenes[static_cast<size_t>(index)], index);
}

// Gives back a handle even on failure, with failed set. Only loads that have a build join
// backgroundLoads_.
std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(const std::string& name) {
  auto load = std::make_shared<AsyncLoad>();
  load->sceneName = name;
  auto index = resolveScene(name);
  if (!index) {
    log_.error("Scene '" + name + "' couldn't be loaded because it is not in the build list");
    load->failed = true;
    return load;
  }
  load->buildIndex = *index;
  // Ties the load to the current scene, so that cancelLoadsOf can drop it when that scene is
  // replaced.
  load->requester = scene_.get();
  try {
    load->build = beginBuild(*index);
  } catch (const std::exception& e) {
    log_.error("Scene '" + name + "' couldn't be loaded: " + e.what());
    load->failed = true;
    return load;
  }
  backgroundLoads_.push_back(load);
  return load;
}

// Builds and switches within the call, and throws for an unknown name where loadScene only logs.
void Engine::startScene(const std::string& nameOrIndex) {
  std::optional<int> index = resolveScene(nameOrIndex);
  if (!index) throw SceneLoadError("scene \"" + nameOrIndex + "\" is not in the build list");
  auto build = beginBuild(*index);
  build->finish();
  switchTo(build->take());
}

void Engine::startScene(std::unique_ptr<Scene> scene) { switchTo(std::move(scene)); }

void Engine::tearDownScene(Scene& scene) {
  // Modules are told first, before any component has been disabled or destroyed by the teardown.
  for (auto& [type, m] : modules_) m->sceneEnding(scene);
  // Disable and destroy every component, children before parents' later siblings (pre-order).
  scene.forEach([&](GameObject& o) {
    for (auto& c : o.components_) {
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        guard(*c, "onDisable", [&] { c->onDisable(); });
      }
    }
  });
  // A second pass, so the onDisable calls are through across the whole scene before the first
  // onDestroy. Components that were not woken get no onDestroy.
  scene.forEach([&](GameObject& o) {
    for (auto& c : o.components_)
      if (c->awoken_) guard(*c, "onDestroy", [&] { c->onDestroy(); });
  });
  for (auto& r : routines_) {
    r->stopped = true;
    // The frame of a coroutine that is executing must not be destroyed. Such a routine is only
    // marked stopped, and resume cleans it up once the step returns.
    if (!r->running && r->handle) {
      r->handle.destroy();
      r->handle = {};
    }
  }
  routines_.clear();
  invokes_.clear();
  pendingStarts_.clear();
  destroyObjects_.clear();
  destroyComponents_.clear();
  scene.engine_ = nullptr;
}

void Engine::switchTo(std::unique_ptr<Scene> next) {
  if (scene_) tearDownScene(*scene_);
  scene_.reset();
  // The next scene may be allocated at the old one's address, and comparing pointers alone would
  // then keep lists of dead components.
  hookListsScene_ = nullptr;
  scene_ = std::move(next);
  scene_->engine_ = this;
  scene_->structureChanged();
  // Objects are created inactive in the hierarchy; activation wakes them in pre-order.
  for (size_t i = 0; i < scene_->roots_.size(); ++i) {
    // Looked up by index on each turn, because a callback may add roots and move the vector's
    // storage.
    GameObject& root = *scene_->roots_[i];
    if (root.activeSelf_) activate(root);
  }
  // By now the active objects have had awake and onEnable; their start calls wait for the next
  // runPendingStarts.
  for (auto& [type, m] : modules_) m->sceneStarted(*scene_);
  if (onSceneChanged) onSceneChanged(*scene_);
}

void Engine::advanceBackgroundLoads() {
  // Every load shares one budget per frame, oldest first.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(config_.backgroundLoadBudget));
  for (auto& load : backgroundLoads_) {
    if (load->failed || !load->build) continue;
    try {
      SceneBuild& build = *load->build;
      // Hands the shared deadline to the build, for use within a step.
      build.stepDeadline = deadline;
      // A step starts only when one as long as the last still fits in the budget.
      Clock::duration last{};
      auto stepOnce = [&] {
        const Clock::time_point before = Clock::now();
        // Progress stays at 0.9 until the scene is taken over; applySceneRequests then sets it to
        // 1.
        load->progress_ = std::min(build.step(), 0.9f);
        last = Clock::now() - before;
      };
      if (!build.done() && Clock::now() < deadline) stepOnce();
      // With a 4 ms budget and steps of 1.5 ms, steps begin at 0 and 1.5 ms; at 3 ms another would
      // end at 4.5 ms, so it waits for the next frame. Builds that do not allow many steps get one
      // per frame.
      if (build.manyStepsPerFrame())
        while (!build.done() && Clock::now() + last < deadline) stepOnce();
      if (load->build->done()) load->progress_ = 0.9f;
    } catch (const std::exception& e) {
      log_.error("Scene '" + load->sceneName + "' couldn't be loaded: " + e.what());
      load->failed = true;
      load->build.reset();
    }
  }
  lastBackgroundLoadTime_ = std::chrono::duration<double>(Clock::now() - start).count();
}

void Engine::cancelLoadsOf(const Scene* requester, const AsyncLoad* except) {
  for (auto& load : backgroundLoads_) {
    // Spares the load now being activated, loads of other requesters and those already ended.
    if (load.get() == except || load->requester != requester || load->failed || load->done_) continue;
    log_.info("Background load of scene '" + load->sceneName + "' stopped: the scene that asked for it was replaced");
    load->failed = true;
    load->build.reset();
  }
}

void Engine::applySceneRequests() {
  // A background load that is complete and released replaces the scene; an immediate request wins over it.
  std::unique_ptr<Scene> next;
  const AsyncLoad* from = nullptr;
  if (pendingLoad_) {
    int index = *pendingLoad_;
    // Cleared before building, so a scene that fails to load is not tried again every frame.
    pendingLoad_.reset();
    try {
      auto build = beginBuild(index);
      build->finish();
      next = build->take();
    } catch (const std::exception& e) {
      log_.error("Scene '" + buildList_.scenes[static_cast<size_t>(index)].name + "' couldn't be loaded: " + e.what());
    }
  }
  // Also reached when the immediate load failed, so a finished background load can still take
  // over.
  if (!next) {
    for (auto& load : backgroundLoads_) {
      if (load->failed || !load->build || !load->build->done() || !load->allowSceneActivation) continue;
      next = load->build->take();
      load->done_ = true;
      load->progress_ = 1.0f;
      load->build.reset();
      from = load.get();
      break;
    }
  }
  // Loads asked for by the scene being replaced go with it (two requests of one scene switch once).
  if (next) cancelLoadsOf(scene_.get(), from);
  std::erase_if(backgroundLoads_, [](auto& l) { return l->failed || l->done_; });
  // Comes last: awake in the new scene may call loadSceneAsync, and those loads must not be
  // cancelled or swept with the old scene's.
  if (next) switchTo(std::move(next));
}

// --- activity and life cycle ---

void Engine::activate(GameObject& o) {
  bool parentActive = !o.parent_ || o.parent_->activeInHierarchy_;
  if (!parentActive || !o.activeSelf_ || o.activeInHierarchy_) return;
  // Set before the callbacks, so they see an active object and a nested activate returns at the
  // check above.
  o.activeInHierarchy_ = true;
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (!o.activeInHierarchy_) return;  // a callback deactivated it again
    if (c.destroyRequested_) continue;
    if (!c.awoken_) {
      // awake comes once in a component's life, even when the component is disabled.
      c.awoken_ = true;
      guard(c, "awake", [&] { c.awake(); });
    }
    // Tested after awake, which may have disabled the component or deactivated the object.
    if (c.enabled_ && !c.enableCalled_ && o.activeInHierarchy_) {
      c.enableCalled_ = true;
      guard(c, "onEnable", [&] { c.onEnable(); });
      queueStart(c);
    }
  }
  // If a callback has deactivated this object, each child call returns at once, because it checks
  // its parent's flag.
  for (size_t i = 0; i < o.children_.size(); ++i) activate(*o.children_[i]);
}

void Engine::deactivate(GameObject& o) {
  if (!o.activeInHierarchy_) return;
  o.activeInHierarchy_ = false;
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.enableCalled_) {
      c.enableCalled_ = false;
      guard(c, "onDisable", [&] { c.onDisable(); });
    }
    // Deactivating an object ends its routines for good. Disabling just the component leaves them
    // running, and delayed calls survive both.
    stopRoutines(c);
  }
  for (size_t i = 0; i < o.children_.size(); ++i) deactivate(*o.children_[i]);
}

void Engine::objectActivityChanged(GameObject& o) {
  bool should = o.activeSelf_ && (!o.parent_ || o.parent_->activeInHierarchy_);
  if (should)
    activate(o);
  else
    deactivate(o);
}

void Engine::componentEnabledChanged(Component& c) {
  // In an inactive object the change needs no callback now; activate reads enabled_ later.
  if (!c.object_->activeInHierarchy_ || c.destroyRequested_) return;
  if (c.enabled_ && !c.enableCalled_) {
    c.enableCalled_ = true;
    guard(c, "onEnable", [&] { c.onEnable(); });
    queueStart(c);
  } else if (!c.enabled_ && c.enableCalled_) {
    c.enableCalled_ = false;
    guard(c, "onDisable", [&] { c.onDisable(); });
  }
}

void Engine::componentAttached(Component& c) {
  // A component added to an inactive object is woken later by activate.
  if (!c.object_->activeInHierarchy_) return;
  c.awoken_ = true;
  guard(c, "awake", [&] { c.awake(); });
  if (c.enabled_ && !c.enableCalled_ && c.object_->activeInHierarchy_) {
    c.enableCalled_ = true;
    guard(c, "onEnable", [&] { c.onEnable(); });
    queueStart(c);
  }
}

void Engine::queueStart(Component& c) {
  // Prevents a second entry when a component is disabled and enabled again before its start has
  // run.
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  pendingStarts_.emplace_back(&c);
}

void Engine::runPendingStarts() {
  // Starts may queue further starts; those run in this pass too.
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    Component* c = pendingStarts_[i].get();
    if (!c) continue;
    // Cleared before the checks, so a component skipped here because it is disabled can be queued
    // again by its next onEnable.
    c->startQueued_ = false;
    if (c->started_ || c->destroyRequested_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    guard(*c, "start", [&] { c->start(); });
  }
  pendingStarts_.clear();
}

void Engine::requestDestroy(GameObject& object) { destroyObjects_.emplace_back(&object); }
void Engine::requestDestroy(Component& component) { destroyComponents_.emplace_back(&component); }

void Engine::destroyComponentNow(Component& c) {
  if (c.enableCalled_) {
    c.enableCalled_ = false;
    guard(c, "onDisable", [&] { c.onDisable(); });
  }
  if (c.awoken_) guard(c, "onDestroy", [&] { c.onDestroy(); });
  // Done after the callbacks, so routines and delayed calls they add are dropped as well.
  stopRoutines(c);
  cancelInvokes(c);
}

void Engine::finishFrameDestructions() {
  // Destruction callbacks may ask for more destructions; keep going until none are left.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    // Taken into a local list, so requests made by the callbacks collect in the member for the
    // next round and do not disturb this loop.
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& ref : components) {
      Component* c = ref.get();
      if (!c) continue;
      destroyComponentNow(*c);
      // Components go before objects. One erased here is no longer in its object's list, so
      // destroying that object in the same round does not call its onDestroy again.
      auto& list = c->object_->components_;
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);
      scene_->structureChanged();
    }
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& ref : objects) {
      GameObject* o = ref.get();
      if (!o) continue;
      // Runs the callbacks for the whole subtree, an object before its children, while everything
      // is still attached.
      std::function<void(GameObject&)> down = [&](GameObject& g) {
        for (auto& c : g.components_) destroyComponentNow(*c);
        for (auto& ch : g.children_) down(*ch);
      };
      down(*o);
      o->activeInHierarchy_ = false;
      if (o->parent_)
        o->parent_->detachChild(*o);
      else
        scene_->detachRoot(*o);
    }
  }
}

// --- routines ---

RoutineHandle Engine::startRoutine(Component& owner, Routine routine, std::string_view name) {
  if (!routine) return {};
  if (!owner.gameObject().activeInHierarchy()) {
    log_.error("Coroutine '" + std::string(name) + "' couldn't be started because the game object '" +
                   owner.gameObject().name() + "' is inactive!",
               &owner.gameObject());
    return {};
  }
  auto state = std::make_shared<RoutineState>();
  // From here on the engine owns the coroutine frame and must destroy it, in finishRoutine or in a
  // teardown.
  state->handle = routine.release();
  state->owner = &owner;
  state->ownerToken = owner.lifeToken();
  state->name = std::string(name);
  state->handle.promise().self = state;
  // Listed before the first step, so that a stop or teardown during that step finds it.
  routines_.push_back(state);
  resume(state);
  return RoutineHandle(state);
}

void Engine::resume(const std::shared_ptr<RoutineState>& r) {
  auto& promise = r->handle.promise();
  promise.wait = WaitKind::None;
  promise.waitFor.reset();
  r->wait = WaitKind::None;
  // While this is set, stopping the routine only marks it, since its frame is in use.
  r->running = true;
  r->handle.resume();
  r->running = false;
  if (promise.failure) {
    try {
      std::rethrow_exception(promise.failure);
    } catch (const std::exception& e) {
      // The owner may be gone by now, and reportFailure reads its type and object, so it is passed
      // only while its token lives.
      Component* owner = r->ownerToken.expired() ? nullptr : r->owner;
      reportFailure(owner, r->name.empty() ? "routine" : ("routine " + r->name).c_str(), e);
    } catch (...) {
    }
    finishRoutine(*r);
    return;
  }
  if (r->stopped || r->handle.done()) {
    finishRoutine(*r);
    return;
  }
  r->wait = promise.wait;
  // A wait begun in frame 10 ends in frame 11 at the earliest, even if runRoutines comes later in
  // frame 10. This holds for a wait of zero seconds too.
  r->resumeFrame = time_.frameCount + 1;
  // Counted on the scaled clock: 2 seconds asked for at 5.0 end in the first frame at 7.0 or
  // later, and not at all while the time scale is 0.
  if (r->wait == WaitKind::Seconds) r->resumeAt = time_.time + promise.seconds;
  if (r->wait == WaitKind::Routine) r->waitFor = promise.waitFor;
}

void Engine::finishRoutine(RoutineState& r) {
  // A stopped routine counts as finished too, which releases a routine waiting for it.
  r.finished = true;
  r.waitFor.reset();
  if (!r.running && r.handle) {
    r.handle.destroy();
    r.handle = {};
  }
}

void Engine::stopRoutines(Component& owner, std::string_view name, bool all) {
  for (auto& r : routines_) {
    if (r->owner != &owner || r->finished) continue;
    if (!all && r->name != name) continue;
    r->stopped = true;
    if (!r->running) finishRoutine(*r);
  }
}

void Engine::stopRoutine(const RoutineHandle& handle) {
  if (auto& r = handle.state(); r && !r->finished) {
    r->stopped = true;
    if (!r->running) finishRoutine(*r);
  }
}

void Engine::runRoutines(bool fixedPhase) {
  // Routines started during the pass have already run their first step and are left for the next
  // pass.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    // A copy keeps the state alive while the resumed routine adds to the vector.
    std::shared_ptr<RoutineState> r = routines_[i];
    if (r->finished || r->stopped || r->running) continue;
    if (r->ownerToken.expired()) {
      finishRoutine(*r);
      continue;
    }
    bool due = false;
    // Only FixedStep waits advance in the fixed phase. A Routine wait has no frame test: a parent
    // stands before the child it started, so when the child ends in this pass the parent goes on
    // in the next ordinary one.
    switch (r->wait) {
      case WaitKind::FixedStep: due = fixedPhase; break;
      case WaitKind::Seconds: due = !fixedPhase && time_.frameCount >= r->resumeFrame && time_.time >= r->resumeAt; break;
      case WaitKind::Frame: due = !fixedPhase && time_.frameCount >= r->resumeFrame; break;
      case WaitKind::Routine: due = !fixedPhase && (!r->waitFor || r->waitFor->finished); break;
      case WaitKind::None: due = !fixedPhase; break;
    }
    if (due) resume(r);
  }
  std::erase_if(routines_, [](auto& r) { return r->finished && !r->running; });
}

bool RoutineHandle::running() const { return state_ && !state_->finished && !state_->stopped; }

Routine::promise_type::ChildAwait Routine::promise_type::await_transform(Routine&& child) {
  auto me = self.lock();
  if (!me || !me->owner) return ChildAwait{};
  // The awaited child becomes a routine of its own with the same owner and name, so stopping by
  // name ends both.
  return ChildAwait{me->owner->engine().startRoutine(*me->owner, std::move(child), me->name)};
}

// --- delayed calls ---

void Engine::addInvoke(Component& owner, std::string_view method, float delay, float rate) {
  MessageId id(method);
  if (!owner.type().findMessage(id)) {
    log_.error("Trying to Invoke method: " + owner.typeName() + "." + std::string(method) + " couldn't be called.",
               &owner.gameObject());
    return;
  }
  // A negative delay counts as 0, and a rate of 0 or less becomes a single call.
  invokes_.push_back({&owner, owner.lifeToken(), id, time_.time + std::max(0.0f, delay), rate > 0 ? rate : -1.0f});
}

void Engine::cancelInvokes(Component& owner, std::string_view method, bool all) {
  // Only marked, not erased, because the caller may be a handler that runInvokes is calling from
  // its loop.
  for (auto& inv : invokes_)
    if (inv.owner == &owner && (all || inv.method.name() == method)) inv.cancelled = true;
}

bool Engine::isInvoking(const Component& owner, std::string_view method) const {
  for (auto& inv : invokes_)
    if (inv.owner == &owner && !inv.cancelled && !inv.token.expired() && inv.method.name() == method) return true;
  return false;
}

void Engine::runInvokes() {
  const size_t count = invokes_.size();
  for (size_t i = 0; i < count; ++i) {
    if (invokes_[i].cancelled || invokes_[i].token.expired() || time_.time < invokes_[i].due) continue;
    // Copied out first, since the handler may add delayed calls and move the vector's storage.
    Component* c = invokes_[i].owner;
    MessageId id = invokes_[i].method;
    // Rescheduled before the call, so that the handler can cancel its own repetition. The rate is
    // added to the due time, not to the present: due at 1.0 with rate 0.5 and fired at 1.2, it is
    // next due at 1.5. One pass fires an entry once, so late repetitions catch up over several
    // frames.
    if (invokes_[i].rate > 0)
      invokes_[i].due += invokes_[i].rate;
    else
      invokes_[i].cancelled = true;
    if (const MessageHandler* h = c->type().findMessage(id)) guard(*c, id.name().c_str(), [&] { h->call(*c, {}); });
  }
  std::erase_if(invokes_, [](auto& inv) { return inv.cancelled || inv.token.expired(); });
}

// --- failures ---

void Engine::reportFailure(const Component* c, std::string_view callback, const std::exception& e) {
  // Lets the log tell a missing or destroyed reference, as thrown by throwMissing, from other
  // failures.
  bool missing = dynamic_cast<const MissingReference*>(&e) != nullptr;
  std::string text = missing ? "Missing reference in " : "Failure in ";
  if (c) {
    text += c->typeName() + "." + std::string(callback) + " of \"" + c->gameObject().path() + "\": ";
  } else {
    text += std::string(callback) + ": ";
  }
  text += e.what();
  log_.error(text, c ? &c->gameObject() : nullptr);
}

// --- the frame ---

void Engine::rebuildHookLists() {
  // The lists hold raw pointers, so each change to the components must raise the structure
  // version, or they would go stale.
  if (hookListsScene_ == scene_.get() && hookListsVersion_ == scene_->structureVersion()) return;
  for (auto& l : hookLists_) l.clear();
  scene_->forEach([&](GameObject& o) {
    for (auto& c : o.components_) {
      unsigned hooks = c->type_->hooks;
      for (unsigned h : {kHookUpdate, kHookFixedUpdate, kHookLateUpdate, kHookGUI})
        if (hooks & h) hookLists_[hookSlot(h)].push_back(c.get());
    }
  });
  hookListsScene_ = scene_.get();
  hookListsVersion_ = scene_->structureVersion();
}

void Engine::callHook(unsigned hook, const char* name, void (Component::*method)()) {
  rebuildHookLists();
  // Iterate a copy's worth of indices: additions during the pass join the next pass.
  const std::vector<Component*>& list = hookLists_[hookSlot(hook)];
  const size_t count = list.size();
  const Scene* scene = scene_.get();
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    // The started_ test keeps every frame hook from running before the component's start.
    if (!c->enabled_ || !c->started_ || c->destroyRequested_ || !c->object_->activeInHierarchy_) continue;
    try {
      (c->*method)();
    } catch (const std::exception& e) {
      reportFailure(c, name, e);
    }
    // The list is rebuilt only between passes, and destroyed components live until the end of the frame.
    if (scene_.get() != scene) return;
  }
}

void Engine::runFixedStep() {
  time_.inFixedStep = true;
  // Callbacks in a fixed step read the fixed length as deltaTime; runFrame sets the scaled one
  // after the last step.
  time_.deltaTime = time_.fixedDeltaTime;
  runPendingStarts();
  callHook(kHookFixedUpdate, "fixedUpdate", &Component::fixedUpdate);
  for (auto& [type, m] : modules_) m->fixedStep(time_.fixedDeltaTime);
  runRoutines(true);
  time_.fixedTime += time_.fixedDeltaTime;
  time_.inFixedStep = false;
}

void Engine::runFrame(float unscaledDelta) {
  if (!scene_) throw SceneLoadError("no scene is running");
  log_.setFrame(time_.frameCount);
  collectBrowserFailures();
  // 1. Time.
  float dt = std::clamp(unscaledDelta, 0.0f, time_.maximumDeltaTime);
  // dt is already clamped, so a long stall moves the unscaled clock by maximumDeltaTime at most.
  time_.unscaledDeltaTime = dt;
  time_.unscaledTime += dt;
  float scaled = dt * time_.timeScale;
  // With fixedDeltaTime 0.02, fixedTime 0.10 and time now 0.15, two steps run, to 0.12 and 0.14,
  // and the remainder waits for a later frame.
  time_.time += scaled;
  // 2. Fixed steps follow the scaled clock.
  const double epsilon = 1e-9;
  while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + epsilon) runFixedStep();
  time_.deltaTime = scaled;
  // 3. Input.
  if (inputSource) inputSource(input_);
  input_.beginFrame();
  // Applied after the input is read and before the updates, so they see this frame's head
  // rotation.
  HeadTracker::applyAll(*this, input_.headRotation());
  for (auto& [type, m] : modules_) m->afterInput();
  // 4. Starts and updates.
  runPendingStarts();
  callHook(kHookUpdate, "update", &Component::update);
  // 5. Routines, delayed calls, late updates.
  runRoutines(false);
  runInvokes();
  callHook(kHookLateUpdate, "lateUpdate", &Component::lateUpdate);
  // 6. Rendering and immediate-mode drawing.
  for (auto& [type, m] : modules_) m->beforeRender();
  for (auto& [type, m] : modules_) m->render();
  callHook(kHookGUI, "onGUI", &Component::onGUI);
  // 7. End of frame.
  for (auto& [type, m] : modules_) m->endFrame();
  // Destructions are finished while their scene is still current; only then may applySceneRequests
  // replace it.
  finishFrameDestructions();
  advanceBackgroundLoads();
  applySceneRequests();
  ++time_.frameCount;
}

// --- the application ---

struct Engine::BrowserFailures {
  // Shared by the engine and its waiting threads through a shared_ptr, so a thread that outlives
  // the engine still has somewhere to write.
  std::mutex mutex;
  std::vector<std::pair<std::string, int>> urls;  // address, exit status of the opener
};

void Engine::collectBrowserFailures() {
  if (!browserFailures_) return;
  std::vector<std::pair<std::string, int>> failed;
  {
    // The lock covers only the swap; logging happens afterwards on the frame's thread.
    std::lock_guard lock(browserFailures_->mutex);
    failed.swap(browserFailures_->urls);
  }
  for (const auto& [url, status] : failed) {
    log_.error("The system browser could not open \"" + url + "\" (xdg-open ended with status " + std::to_string(status) + ")");
    failedURLs.push_back(url);
  }
}

bool Engine::openURL(const std::string& url) {
  openedURLs.push_back(url);
  // xdg-open would take a leading '-' as an option instead of an address.
  if (url.empty() || url.front() == '-') {
    log_.error("Refusing to open the address \"" + url + "\"");
    return false;
  }
  if (config_.headless) {
    log_.info("Open URL: " + url);
    return true;
  }
  pid_t pid = 0;
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  // No shell is involved, so the address arrives as one argument whatever characters it holds.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    log_.error("Could not start the system browser for \"" + url + "\"");
    failedURLs.push_back(url);
    return false;
  }
  if (!browserFailures_) browserFailures_ = std::make_shared<BrowserFailures>();
  // Waiting for the child frees its process entry and yields its exit status without holding up
  // the frame.
  std::thread([pid, url, failures = browserFailures_] {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      std::lock_guard lock(failures->mutex);
      // A status of -1 stands for an opener that did not exit normally, such as one ended by a
      // signal.
      failures->urls.emplace_back(url, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
  }).detach();
  // True means only that the opener started; a later failure is logged by collectBrowserFailures
  // in a following frame.
  return true;
}

}  // namespace somnia
