#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/services.h"

namespace somnia {

class SettingsStore;
class Engine;

class SceneLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A scene being prepared, a step at a time. A background load calls step() again and again within the
// frame's loading budget, so a step should be short (a fraction of a millisecond).
class SceneBuild {
 public:
  virtual ~SceneBuild() = default;
  virtual float step() = 0;  // does a share of the work; returns progress in [0, 1]; throws SceneLoadError
  virtual bool done() const = 0;
  virtual std::unique_ptr<Scene> take() = 0;
  // Whether a background load may step it again and again within a frame's budget (each step a short share
  // of the work); otherwise it gets one step per frame.
  virtual bool manyStepsPerFrame() const { return false; }
  // Does the rest of the work at once (immediate loads).
  virtual void finish() {
    while (!done()) step();
  }
  // When this frame's loading budget runs out: a step that can stop early stops before it.
  std::chrono::steady_clock::time_point stepDeadline = std::chrono::steady_clock::time_point::max();
};

// Where scenes come from (the scene-file loader, or a test's own builder).
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual std::unique_ptr<SceneBuild> begin(Engine& engine, const BuildScene& entry, int buildIndex) = 0;
};

// A background load as the game sees it. Progress is the share of the work done, up to 0.9 while the scene
// is being prepared and while the switch is held, and 1 once the scene has replaced the current one. A
// load that fails, or whose requesting scene is replaced first, stops where it was and is never done.
class AsyncLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;
  const std::string& scene() const { return sceneName; }

 private:
  friend class Engine;
  std::string sceneName;
  int buildIndex = -1;
  std::unique_ptr<SceneBuild> build;
  const Scene* requester = nullptr;  // the scene that was running when it was asked for
  float progress_ = 0;
  bool done_ = false;
  bool failed = false;
};

// A service that plugs into the frame: physics, audio, rendering, pointer events.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void sceneStarted(Scene&) {}
  virtual void sceneEnding(Scene&) {}
  virtual void fixedStep(float) {}       // after the fixed updates of a step
  virtual void afterInput() {}           // the frame's pointer and event-system work
  virtual void beforeRender() {}         // after late updates
  virtual void render() {}
  virtual void endFrame() {}
};

// Adds a module to an engine. Areas hand theirs to the component registry (ComponentRegistry::addModule) from
// their register function; every engine made afterwards installs them in the order they were added.
using ModuleInstaller = std::function<void(Engine&)>;

struct EngineConfig {
  std::filesystem::path contentRoot;
  bool headless = true;
  unsigned seed = 1;
  Screen screen;
  // The most time background loads may take from one frame, in seconds (a step started before the budget
  // ran out finishes, so keep steps short).
  double backgroundLoadBudget = 0.004;
  // Background loads by the clock (the window): their steps are slices of time and never wait for a worker
  // thread. Otherwise (headless runs, tests) steps are slices of work and wait for their worker, so that
  // a run is repeatable frame for frame.
  bool timedLoads = false;
};

struct RoutineState {
  Routine::Handle handle;
  Component* owner = nullptr;
  std::weak_ptr<LifeToken> ownerToken;
  std::string name;
  WaitKind wait = WaitKind::None;
  double resumeAt = 0;
  long resumeFrame = 0;
  std::shared_ptr<RoutineState> waitFor;
  bool running = false, finished = false, stopped = false;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- set-up ---
  void setSettings(std::unique_ptr<SettingsStore> store);
  SettingsStore& settings();
  void setSceneSource(std::unique_ptr<SceneSource> source) { sceneSource_ = std::move(source); }
  void setBuildList(BuildList list) { buildList_ = std::move(list); }
  const BuildList& buildList() const { return buildList_; }
  template <class M> M& addModule(std::unique_ptr<M> module);
  template <class M> M* module() const;

  // --- services ---
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Screen& screen() { return screen_; }
  Random& random() { return random_; }
  Log& log() { return log_; }
  AssetLibrary& assets() { return assets_; }
  bool headless() const { return config_.headless; }
  bool timedLoads() const { return config_.timedLoads; }
  float timeScale() const { return time_.timeScale; }
  void setTimeScale(float scale);

  // --- scenes ---
  Scene& scene() { return *scene_; }
  bool hasScene() const { return scene_ != nullptr; }
  // Immediate loads take effect at the end of the frame. Unknown names or indices are logged and ignored.
  void loadScene(const std::string& name);
  void loadScene(int buildIndex);
  std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
  // Loads and starts a scene at once (start-up, tests). Throws SceneLoadError.
  void startScene(const std::string& nameOrIndex);
  void startScene(std::unique_ptr<Scene> scene);
  std::function<void(const Scene&)> onSceneChanged;
  // Seconds the last frame spent on background loads.
  double lastBackgroundLoadTime() const { return lastBackgroundLoadTime_; }

  // --- the application ---
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Hands the address to the system browser as one argument; refused when it starts with "-".
  bool openURL(const std::string& url);
  std::vector<std::string> openedURLs;  // every address asked for, opened or not
  std::vector<std::string> failedURLs;  // those no browser could be started for (known in a later frame)

  // --- the frame ---
  void runFrame(float unscaledDelta);
  std::function<void(Input&)> inputSource;  // fills the frame's input before the input step

  // --- used by objects and components ---
  RoutineHandle startRoutine(Component& owner, Routine routine, std::string_view name);
  void stopRoutines(Component& owner, std::string_view name = {}, bool all = true);
  void stopRoutine(const RoutineHandle& handle);
  void addInvoke(Component& owner, std::string_view method, float delay, float rate);
  void cancelInvokes(Component& owner, std::string_view method = {}, bool all = true);
  bool isInvoking(const Component& owner, std::string_view method) const;
  void requestDestroy(GameObject& object);
  void requestDestroy(Component& component);
  void queueStart(Component& c);
  void objectActivityChanged(GameObject& object);  // after activeSelf changed on a live object
  void componentEnabledChanged(Component& c);
  void componentAttached(Component& c);  // added at run time
  void reportFailure(const Component* c, std::string_view callback, const std::exception& e);
  template <class F> void guard(Component& c, const char* callback, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      reportFailure(&c, callback, e);
    }
  }

 private:
  struct BrowserFailures;  // written by the threads that wait for the browser
  std::shared_ptr<BrowserFailures> browserFailures_;
  void collectBrowserFailures();
  struct Invoke {
    Component* owner;
    std::weak_ptr<LifeToken> token;
    MessageId method;
    double due;
    float rate;  // < 0: once
    bool cancelled = false;
  };
  struct Modules;

  void resume(const std::shared_ptr<RoutineState>& r);
  void finishRoutine(RoutineState& r);
  void runPendingStarts();
  void runFixedStep();
  void callHook(unsigned hook, const char* name, void (Component::*method)());
  void rebuildHookLists();
  void runRoutines(bool fixedPhase);
  void runInvokes();
  void finishFrameDestructions();
  void applySceneRequests();
  void advanceBackgroundLoads();
  void activate(GameObject& o);
  void deactivate(GameObject& o);
  void destroyComponentNow(Component& c);
  void tearDownScene(Scene& scene);
  void switchTo(std::unique_ptr<Scene> next);
  void cancelLoadsOf(const Scene* requester, const AsyncLoad* except);
  std::unique_ptr<SceneBuild> beginBuild(int index);
  std::optional<int> resolveScene(const std::string& name) const;

  EngineConfig config_;
  Time time_;
  Input input_;
  Screen screen_;
  Random random_;
  Log log_;
  AssetLibrary assets_;
  BuildList buildList_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<SceneSource> sceneSource_;
  std::vector<std::pair<std::type_index, std::unique_ptr<EngineModule>>> modules_;
  std::unique_ptr<Scene> scene_;
  bool quitRequested_ = false;

  std::optional<int> pendingLoad_;
  std::vector<std::shared_ptr<AsyncLoad>> backgroundLoads_;
  double lastBackgroundLoadTime_ = 0;
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::vector<Invoke> invokes_;
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  unsigned long hookListsVersion_ = ~0ul;
  const Scene* hookListsScene_ = nullptr;
  std::vector<Component*> hookLists_[4];
};

template <class M>
M& Engine::addModule(std::unique_ptr<M> module) {
  M& ref = *module;
  modules_.emplace_back(typeid(M), std::move(module));
  return ref;
}

template <class M>
M* Engine::module() const {
  for (auto& [type, m] : modules_)
    if (type == typeid(M)) return static_cast<M*>(m.get());
  return nullptr;
}

}  // namespace somnia
