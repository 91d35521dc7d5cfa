// The engine's per-frame and per-message costs against the plain C++ they replace, and the load time of a
// large scene file. Each case runs beside its baseline, and the run ends with a table of ratios and goals.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "timing_reporter.h"
#include <yaml-cpp/yaml.h>

#include "platform/core/core_components.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/scene_file/compiled_tree.h"
#include "platform/scene_file/scene_file.h"
#include "platform/scene_file/yaml_parser.h"
#include "platform/store/settings_store.h"

namespace somnia {
namespace {

// --- components ---

class Ticker : public Component {
 public:
  // Shared by all the tickers of one world, which must set it before the first update: update()
  // increments through it without a null check.
  long* counter = nullptr;
  void update() override { ++*counter; }
  static void describe(TypeBuilder<Ticker>&) {}
};

class Listener : public Component {
 public:
  // Counted per listener and summed by ListenerWorld::heard(), so the message cases can prove that
  // the pings arrived.
  long heard = 0;
  // Kept out of line so the direct-call baseline pays for a real call, as a message handler does.
  [[gnu::noinline]] void ping() { benchmark::DoNotOptimize(++heard); }
  static void describe(TypeBuilder<Listener>& t) { t.message("ping", &Listener::ping); }
};

enum class LampMode { Steady, Flicker, Pulse };

// Present on each object of the generated scene. The names given in describe() are the keys and
// enum words that largeSceneText() writes, so a rename here has to be made there too.
class Lamp : public Component {
 public:
  float intensity = 1;
  Color tint = Color::white();
  bool castsShadows = false;
  LampMode mode = LampMode::Steady;
  static void describe(TypeBuilder<Lamp>& t) {
    t.field("intensity", &Lamp::intensity)
        .field("tint", &Lamp::tint)
        .field("castsShadows", &Lamp::castsShadows)
        .enumField("mode", &Lamp::mode, {{"Steady", LampMode::Steady}, {"Flicker", LampMode::Flicker}, {"Pulse", LampMode::Pulse}});
  }
};

// Its fields cover an object reference, a number, a vector, a string and a list, so that loading
// the large scene exercises each of these kinds. As with Lamp, the described names must match the
// keys in largeSceneText().
class Follower : public Component {
 public:
  ObjectRef target;
  float speed = 1;
  Vec3 offset{0, 0, 0};
  std::string label;
  List<float> weights;
  static void describe(TypeBuilder<Follower>& t) {
    t.field("target", &Follower::target)
        .field("speed", &Follower::speed)
        .field("offset", &Follower::offset)
        .field("label", &Follower::label)
        .field("weights", &Follower::weights);
  }
};

// --- fixtures ---

constexpr int kFrameObjects = 10000;
// Listeners on the one receiving object. Each iteration of a message case must therefore raise the
// total by 5, which checkCount() verifies.
constexpr int kReceivers = 5;

// Both update cases build this same world, one calling the components directly and the other
// through the engine, so their ratio shows the cost of the engine's frame. The tickers hold the
// address of `counter`, so a world must stay where it was constructed.
struct TickerWorld {
  TickerWorld() {
    engine.setSettings(SettingsStore::openInMemory());
    auto scene = std::make_unique<Scene>("bench", 0);
    for (int i = 0; i < kFrameObjects; ++i) {
      auto& ticker = scene->createObject("Object" + std::to_string(i)).addComponent<Ticker>();
      ticker.counter = &counter;
      // A raw pointer that stays usable after the scene is handed to the engine: moving the
      // unique_ptr transfers ownership but leaves the scene and what it owns in place.
      tickers.push_back(&ticker);
    }
    engine.startScene(std::move(scene));
    engine.runFrame(1.0f / 60.0f);  // runs the starts, so every frame after it is a steady one
    // Drops whatever the warm-up frame counted. Without this the totals would not equal iterations
    // times kFrameObjects and checkCount() would reject the run.
    counter = 0;
  }
  Engine engine;
  long counter = 0;
  std::vector<Component*> tickers;
};

// Guards against timing work that did not happen. With 3 iterations over 10,000 tickers it expects
// exactly 30,000; any other total, higher or lower, turns the case into an error instead of a
// result.
void checkCount(benchmark::State& state, long counted, long expected) {
  if (counted != expected)
    state.SkipWithError(("counted " + std::to_string(counted) + " updates, expected " + std::to_string(expected)).c_str());
}

// --- a frame of updates ---

void PlainVirtualLoop(benchmark::State& state) {
  TickerWorld world;
  for (auto _ : state) {
    // The calls go through Component pointers, so this pays for virtual dispatch on each object
    // but for none of the engine's bookkeeping. ClobberMemory then makes the compiler treat the
    // counter as observed, so increments cannot be carried over from one iteration to the next.
    for (Component* c : world.tickers) c->update();
    benchmark::ClobberMemory();
  }
  checkCount(state, world.counter, static_cast<long>(state.iterations()) * kFrameObjects);
  state.SetItemsProcessed(state.iterations() * kFrameObjects);
}
BENCHMARK(PlainVirtualLoop);

void EngineFrame(benchmark::State& state) {
  TickerWorld world;
  for (auto _ : state) world.engine.runFrame(1.0f / 60.0f);
  checkCount(state, world.counter, static_cast<long>(state.iterations()) * kFrameObjects);
  state.SetItemsProcessed(state.iterations() * kFrameObjects);
}
BENCHMARK(EngineFrame);

// --- named messages ---

struct ListenerWorld {
  // All listeners sit on one object, so a single send() is expected to reach the five of them, the
  // same work DirectCall does with five ping() calls. No frame is run, and no ping is sent during
  // set-up, so the counts start at zero.
  ListenerWorld() {
    engine.setSettings(SettingsStore::openInMemory());
    auto scene = std::make_unique<Scene>("bench", 0);
    object = &scene->createObject("Receiver");
    for (int i = 0; i < kReceivers; ++i) listeners.push_back(&object->addComponent<Listener>());
    engine.startScene(std::move(scene));
  }
  long heard() const {
    long sum = 0;
    for (auto* l : listeners) sum += l->heard;
    return sum;
  }
  Engine engine;
  GameObject* object = nullptr;
  std::vector<Listener*> listeners;
};

void DirectCall(benchmark::State& state) {
  ListenerWorld world;
  for (auto _ : state)
    for (Listener* l : world.listeners) l->ping();
  checkCount(state, world.heard(), static_cast<long>(state.iterations()) * kReceivers);
}
BENCHMARK(DirectCall);

void SendByName(benchmark::State& state) {
  ListenerWorld world;
  for (auto _ : state) benchmark::DoNotOptimize(world.object->send("ping"));
  checkCount(state, world.heard(), static_cast<long>(state.iterations()) * kReceivers);
}
BENCHMARK(SendByName);

void SendById(benchmark::State& state) {
  ListenerWorld world;
  // Built once outside the loop, so the timed part sends with a ready id. SendByName passes the
  // text on each iteration instead, and the gap between the two cases is the cost of starting from
  // a name.
  const MessageId ping("ping");
  for (auto _ : state) benchmark::DoNotOptimize(world.object->send(ping));
  checkCount(state, world.heard(), static_cast<long>(state.iterations()) * kReceivers);
}
BENCHMARK(SendById);

// --- scene loading ---

// 20 rooms of 9 props of 10 parts: 2,000 objects, each with a transform, a lamp, and on every other object a
// follower that points at its room, by id or by path.
std::string largeSceneText() {
  // Builds the text from a running serial number, so each call returns the same bytes and all the
  // loading cases work on equal input. The count is 20 * (1 + 9 * (1 + 10)) = 2000, the number the
  // load cases check for; changing a loop bound means changing those checks.
  std::ostringstream out;
  int serial = 0;
  // Writes one list item without its children. Each depth indents by 4 spaces: 2 to get inside the
  // parent's item and 2 to get inside its `children` key. For n = 7 the position is [7, 1, -7],
  // the rotation [0, 49, 0] and the intensity 0.25 + 7 * 0.125 = 1.125.
  auto object = [&](int depth, const std::string& name, int room) {
    const std::string pad(static_cast<size_t>(depth) * 4, ' ');
    const int n = serial++;
    out << pad << "- name: " << name << "\n";
    // Only rooms get an id, because they are the targets of the `ref` form below.
    if (depth == 0) out << pad << "  id: room" << room << "\n";
    out << pad << "  position: [" << n % 17 << ", " << (n % 5) * 0.5 << ", " << -(n % 11) << "]\n";
    out << pad << "  rotation: [0, " << (n * 7) % 360 << ", 0]\n";
    out << pad << "  scale: [1, 1.5, 1]\n";
    out << pad << "  components:\n";
    out << pad << "    - type: Test_Lamp\n";
    out << pad << "      intensity: " << 0.25 + (n % 8) * 0.125 << "\n";
    out << pad << "      tint: \"#FFE0B0\"\n";
    out << pad << "      castsShadows: " << (n % 3 == 0 ? "true" : "false") << "\n";
    out << pad << "      mode: " << (n % 2 ? "Flicker" : "Steady") << "\n";
    // Even serials get a follower, and every second one of those refers by id: n = 4 writes a ref,
    // n = 6 a path. That makes 1,000 followers, split evenly between the two forms. A room's own
    // serial is a multiple of 100, so each room carries a follower that refers to the room itself.
    if (n % 2 == 0) {
      out << pad << "    - type: Test_Follower\n";
      if (n % 4 == 0)
        out << pad << "      target: {ref: room" << room << "}\n";
      else
        out << pad << "      target: {path: \"Room" << room << "/Prop0\"}\n";
      out << pad << "      speed: 2.5\n";
      out << pad << "      offset: [0, 1, -0.5]\n";
      out << pad << "      label: \"follower " << n << "\"\n";
      out << pad << "      weights: [0.5, 0.25, 0.25]\n";
    }
  };
  out << "scene: Large\nobjects:\n";
  for (int room = 0; room < 20; ++room) {
    object(0, "Room" + std::to_string(room), room);
    // Has to come directly after the room's own lines, since the key attaches to the item written
    // last. Its 2 spaces line up with the room's keys, as the 6 spaces below line up with a
    // prop's.
    out << "  children:\n";
    for (int prop = 0; prop < 9; ++prop) {
      object(1, "Prop" + std::to_string(prop), room);
      out << "      children:\n";
      for (int part = 0; part < 10; ++part) object(2, "Part" + std::to_string(part), room);
    }
  }
  return out.str();
}

size_t countObjects(const Scene& scene) {
  size_t count = 0;
  scene.forEach([&](GameObject&) { ++count; });
  return count;
}

// yaml-cpp's share of the load: parsing the same text into nodes.
void ParseSceneYaml(benchmark::State& state) {
  // Built before the loop so that only parsing is timed. ParseSceneTree uses equal text, which
  // makes the two byte rates comparable.
  const std::string text = largeSceneText();
  for (auto _ : state) {
    YAML::Node root = YAML::Load(text);
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(ParseSceneYaml)->Unit(benchmark::kMillisecond);

// The loader's own reader: the same text into its own tree.
void ParseSceneTree(benchmark::State& state) {
  const std::string text = largeSceneText();
  for (auto _ : state) {
    SceneNode root = parseYamlText(text, "large.yaml");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(ParseSceneTree)->Unit(benchmark::kMillisecond);

void LoadScene2000(benchmark::State& state) {
  const std::string text = largeSceneText();
  AssetLibrary assets;
  size_t objects = 0;
  for (auto _ : state) {
    auto scene = loadSceneText(assets, text, "large.yaml", "Large", 0);
    // Counting and destroying the scene are kept off the clock. The explicit reset() matters: left
    // to the end of the loop body, the destructor would run after ResumeTiming and be charged to
    // the load.
    state.PauseTiming();
    objects = countObjects(*scene);
    scene.reset();
    state.ResumeTiming();
  }
  if (objects != 2000) state.SkipWithError(("loaded " + std::to_string(objects) + " objects, expected 2000").c_str());
  state.counters["objects"] = static_cast<double>(objects);
  state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(LoadScene2000)->Unit(benchmark::kMillisecond);

// A content folder holding the large scene (and its compiled tree, made as the build makes it) and a small
// scene to start from.
struct LargeContent {
  // The process id keeps benches running at the same time out of each other's folders. `root` must
  // stay declared before `compiled`, whose initializer uses it.
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("somnia-core-bench-" + std::to_string(::getpid()));
  std::filesystem::path compiled = root / "compiled";
  std::string text = largeSceneText();
  LargeContent() {
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(compiled / "scenes");
    // Written in binary mode so the file holds exactly the bytes of `text`, the same string that
    // compileTree() receives below. Each temporary stream closes at the end of its statement, so
    // the files are complete once the constructor returns.
    std::ofstream(root / "scenes/large.yaml", std::ios::binary) << text;
    std::ofstream(root / "scenes/small.yaml") << "objects: [{name: Here}]\n";
    std::ofstream(compiledTreePath(compiled, "scenes/large.yaml"), std::ios::binary)
        << compileTree(parseYamlText(text, "scenes/large.yaml"), text);
  }
  ~LargeContent() { std::filesystem::remove_all(root); }
};

// Created on first use and shared by the compiled load and the frame cases, so the scene is
// compiled once per process and a run that leaves those cases out writes no files. The folder is
// removed when the static is destroyed at normal exit.
LargeContent& largeContent() {
  static LargeContent content;
  return content;
}

// The same load with the compiled tree the build made standing in for the parser.
void LoadScene2000Compiled(benchmark::State& state) {
  LargeContent& content = largeContent();
  AssetLibrary assets(content.root);
  size_t objects = 0;
  for (auto _ : state) {
    // The scene path must be the one the constructor passed to compiledTreePath(), because
    // together with the compiled folder it identifies the tree.
    auto scene = loadSceneText(assets, content.text, "scenes/large.yaml", "Large", 0, content.compiled);
    state.PauseTiming();
    objects = countObjects(*scene);
    scene.reset();
    state.ResumeTiming();
  }
  if (objects != 2000) state.SkipWithError(("loaded " + std::to_string(objects) + " objects, expected 2000").c_str());
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(LoadScene2000Compiled)->Unit(benchmark::kMillisecond);

// Frames of an engine that loads the large scene while a small one runs: each iteration is one whole
// load, timed as its longest frame. Background loads spread the work over frames within the budget; the
// immediate load (the baseline) does it all in the frame that asks.
struct FrameTimes {
  // Times are in seconds. `switchFrame` is the frame after which the large scene is the current
  // one; it also counts towards `longest`. A `frames` of -1 marks a failed load.
  double longest = 0, longestWork = 0, switchFrame = 0;
  int frames = 0;
};

// Builds a fresh engine for each call, so every measured load starts from the small scene. The
// request is made before the loop, and only the time spent inside runFrame() is measured.
FrameTimes loadWhileRunning(bool background, bool compiledTrees) {
  LargeContent& content = largeContent();
  EngineConfig config;
  config.contentRoot = content.root;
  config.timedLoads = true;
  Engine engine(config);
  engine.setSettings(SettingsStore::openInMemory());
  BuildList list;
  list.scenes = {{"small", "scenes/small.yaml", {}}, {"large", "scenes/large.yaml", {}}};
  engine.setBuildList(list);
  engine.setSceneSource(std::make_unique<FileSceneSource>(compiledTrees ? content.compiled : std::filesystem::path()));
  engine.startScene("small");
  // Declared outside the branch so the handle lives until the function returns, through all the
  // frames of the load. It stays null for the immediate load.
  std::shared_ptr<AsyncLoad> load;
  if (background)
    load = engine.loadSceneAsync("large");
  else
    engine.loadScene("large");
  FrameTimes t;
  // The cap ends the loop if the large scene never arrives. The small scene, with its one object,
  // is then still current, so the count below differs from 2000 and the call reports failure.
  while (engine.scene().name() != "large" && t.frames < 100000) {
    const auto start = std::chrono::steady_clock::now();
    engine.runFrame(1.0f / 60);
    const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++t.frames;
    t.longest = std::max(t.longest, frame);
    t.longestWork = std::max(t.longestWork, engine.lastBackgroundLoadTime());
    if (engine.scene().name() == "large") t.switchFrame = frame;
  }
  if (countObjects(engine.scene()) != 2000) t.frames = -1;
  return t;
}

void frameCase(benchmark::State& state, bool background, bool compiledTrees) {
  FrameTimes worst;
  for (auto _ : state) {
    FrameTimes t = loadWhileRunning(background, compiledTrees);
    if (t.frames < 0) {
      state.SkipWithError("the loaded scene does not hold 2,000 objects");
      return;
    }
    // The reported time is thus the mean of the longest frames, while worst_ms is their maximum:
    // loads peaking at 10, 12, 11, 10 and 12 ms report 11 ms with a worst_ms of 12.
    state.SetIterationTime(t.longest);
    worst.longest = std::max(worst.longest, t.longest);
    worst.longestWork = std::max(worst.longestWork, t.longestWork);
    worst.switchFrame = std::max(worst.switchFrame, t.switchFrame);
    // Unlike the maxima above, this keeps the frame count of the last load only.
    worst.frames = t.frames;
  }
  state.counters["frames"] = worst.frames;
  state.counters["worst_ms"] = worst.longest * 1e3;
  state.counters["work_ms"] = worst.longestWork * 1e3;
  state.counters["switch_ms"] = worst.switchFrame * 1e3;
}

void LongestFrameImmediateLoad(benchmark::State& state) { frameCase(state, false, false); }
// The iteration count is fixed because manual time covers just one frame of each load. Left to
// choose, the library would calibrate on that short time and repeat the far longer whole load many
// times.
BENCHMARK(LongestFrameImmediateLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
void LongestFrameBackgroundLoad(benchmark::State& state) { frameCase(state, true, false); }
BENCHMARK(LongestFrameBackgroundLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
void LongestFrameBackgroundLoadCompiled(benchmark::State& state) { frameCase(state, true, true); }
BENCHMARK(LongestFrameBackgroundLoadCompiled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The load followed by the scene's start in an engine: every component woken and enabled.
void LoadAndStartScene2000(benchmark::State& state) {
  const std::string text = largeSceneText();
  // One engine serves all iterations, so its construction is not timed, and scenes load through
  // its own asset library.
  Engine engine;
  engine.setSettings(SettingsStore::openInMemory());
  for (auto _ : state) {
    engine.startScene(loadSceneText(engine.assets(), text, "large.yaml", "Large", 0));
    state.PauseTiming();
    engine.startScene(std::make_unique<Scene>("empty", 1));  // tears the large scene down untimed
    state.ResumeTiming();
  }
}
BENCHMARK(LoadAndStartScene2000)->Unit(benchmark::kMillisecond);

// --- the report ---

struct Goal {
  // Must equal the registered benchmark name, as results are looked up by this text; the same
  // holds for `baseline`.
  const char* name;
  const char* baseline;   // nullptr: an absolute goal
  double limit;           // a ratio, or milliseconds when there is no baseline
};
// With a baseline the limit is a multiple of it: an EngineFrame may take up to 5 times a
// PlainVirtualLoop. Without one it is milliseconds, so LoadScene2000 has 25 ms.
constexpr Goal kGoals[] = {
    {"EngineFrame", "PlainVirtualLoop", 5},
    {"SendByName", "DirectCall", 10},
    {"SendById", "DirectCall", 10},
    {"LoadScene2000", nullptr, 25},
    {"LoadScene2000Compiled", nullptr, 25},
    {"LoadAndStartScene2000", nullptr, 50},
};

// After the table: each case against its baseline or goal.
class GoalReporter : public bench::TimingReporter {
  void printSummary(std::ostream& out) override {
    out << "\nAgainst goals" << medianNote() << ":\n";
    for (const Goal& goal : kGoals) printGoal(out, goal.name, goal.baseline, goal.limit);
    // Each result is optional and the lines that need a missing one are left out. Values are in
    // seconds whatever unit the table shows: a load of 0.020 and a parse of 0.008 print as 8.00 ms
    // (40%) of parsing and 12.00 ms of the loader's own work.
    auto load = seconds("LoadScene2000"), parse = seconds("ParseSceneTree"), old = seconds("ParseSceneYaml");
    if (load && parse) {
      char line[320];
      std::snprintf(line, sizeof line, "  LoadScene2000 split: parsing %.2f ms (%.0f%%), the loader's own work %.2f ms (a difference of two noisy timings)\n",
                    *parse * 1e3, 100 * *parse / *load, (*load - *parse) * 1e3);
      out << line;
      if (old) {
        std::snprintf(line, sizeof line, "  the same text through yaml-cpp: %.2f ms to parse alone, %.1fx the loader's parser\n", *old * 1e3, *old / *parse);
        out << line;
      }
    }
    if (auto frame = seconds("LongestFrameBackgroundLoad")) {
      char line[320];
      auto immediate = seconds("LongestFrameImmediateLoad");
      auto compiled = seconds("LongestFrameBackgroundLoadCompiled");
      std::snprintf(line, sizeof line,
                    "  longest frame while the 2,000-object scene loads: background %.2f ms (compiled trees %.2f ms), immediate %.2f ms\n"
                    "  (the background load's own work per frame is budgeted at 4 ms; see work_ms; the last frame also starts the scene, see switch_ms)\n",
                    *frame * 1e3, compiled ? *compiled * 1e3 : 0.0, immediate ? *immediate * 1e3 : 0.0);
      out << line;
    }
  }
};

// The areas measured here, and the bench's own components (under the tests' reserved prefix).
void registerBenchAreas(ComponentRegistry& registry) {
  // The names registered for Lamp and Follower must match the `type:` entries in largeSceneText(),
  // which is how a loaded scene asks for them.
  registerCoreComponents(registry);
  registry.add<Ticker>("Test_Ticker");
  registry.add<Listener>("Test_Listener");
  registry.add<Lamp>("Test_Lamp");
  registry.add<Follower>("Test_Follower");
}

}  // namespace
}  // namespace somnia

int main(int argc, char** argv) {
  // Has to precede runBenchmarks(), since the loading cases name their component types in text and
  // need them registered by then.
  somnia::registerBenchAreas(somnia::ComponentRegistry::instance());
  somnia::GoalReporter reporter;
  return somnia::bench::runBenchmarks(argc, argv, reporter);
}
