// Background loads of scene files through the engine: a worker parses, the frames build, the switch waits.
#include <gmock/gmock.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/registry.h"
#include "platform/scene_file/compiled_tree.h"
#include "platform/scene_file/scene_file.h"
#include "platform/scene_file/yaml_parser.h"
#include "platform/store/settings_store.h"
#include "support/test_areas.h"

namespace somnia {
namespace {

// Notes the last frame in which any of its kind was updated.
class FrameCounter : public Component {
 public:
  static inline long lastFrame = -1;
  void update() override { lastFrame = engine().time().frameCount; }
  static void describe(TypeBuilder<FrameCounter>&) {}
};

// A content folder with a small current scene, a large one (so that its build takes many steps), a broken
// one and a prefab.
class BackgroundLoadTest : public ::testing::Test {
 protected:
  BackgroundLoadTest() : root(std::filesystem::temp_directory_path() / ("somnia-bgload-" + std::to_string(::getpid()))) {
    write("scenes/here.yaml", "objects:\n  - name: Here\n    components: [{type: Test_LoadCounter}]\n");
    write("prefabs/lamp.yaml", "object:\n  name: Lamp\n  children: [{name: Bulb}]\n");
    std::ostringstream large;
    large << "objects:\n";
    for (int i = 0; i < 120; ++i) {
      large << "  - name: Room" << i << "\n    children:\n";
      for (int j = 0; j < 4; ++j) large << "      - {name: Part" << j << ", components: [{type: Test_LoadCounter}]}\n";
      large << "      - {prefab: prefabs/lamp.yaml}\n";
    }
    write("scenes/large.yaml", large.str());
    std::ostringstream wide;  // one root object whose making takes longer than a step's slice
    wide << "objects:\n  - name: Wide\n    children:\n";
    for (int i = 0; i < 3000; ++i) wide << "      - {name: Leaf" << i << ", components: [{type: Test_LoadCounter}]}\n";
    write("scenes/wide.yaml", wide.str());
    write("scenes/broken.yaml", "objects:\n  - name: A\n  - components: [{type: Nope}]\n");
    makeEngine(false);
  }
  void makeEngine(bool timed) {
    capture.reset();
    engine.reset();
    EngineConfig config;
    config.contentRoot = root;
    config.timedLoads = timed;
    engine = std::make_unique<Engine>(config);
    engine->setSettings(SettingsStore::openInMemory());
    BuildList list;
    list.scenes = {{"here", "scenes/here.yaml", {}}, {"large", "scenes/large.yaml", {}}, {"broken", "scenes/broken.yaml", {}},
                   {"wide", "scenes/wide.yaml", {}}};
    engine->setBuildList(list);
    engine->setSceneSource(std::make_unique<FileSceneSource>());
    engine->startScene("here");
    capture = std::make_unique<LogCapture>(engine->log());
  }
  ~BackgroundLoadTest() override {
    capture.reset();
    engine.reset();
    std::filesystem::remove_all(root);
  }
  void write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }
  void frame() { engine->runFrame(1.0f / 60); }
  size_t objects() const {
    size_t n = 0;
    engine->scene().forEach([&](GameObject&) { ++n; });
    return n;
  }

  std::filesystem::path root;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<LogCapture> capture;
};

TEST_F(BackgroundLoadTest, ProgressRisesToNinetyWhileHeldAndTheSceneReplacesAtTheEndOfTheFrameOfRelease) {
  auto load = engine->loadSceneAsync("large");
  load->allowSceneActivation = false;
  std::vector<float> seen;
  for (int i = 0; i < 200 && (seen.empty() || seen.back() < 0.9f); ++i) {
    frame();
    seen.push_back(load->progress());
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  EXPECT_GT(seen.size(), 5u) << "the build was spread over frames";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](float p) { return p > 0 && p < 0.9f; }), 3)
      << "progress moves between the start and the end";
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_FLOAT_EQ(load->progress(), 0.9f) << "held";
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(engine->scene().name(), "here");

  long switchedIn = -1, oldSceneLastRan = -1;
  engine->onSceneChanged = [&](const Scene&) {
    switchedIn = engine->time().frameCount;
    oldSceneLastRan = FrameCounter::lastFrame;
  };
  load->allowSceneActivation = true;
  const long releasedIn = engine->time().frameCount;
  frame();
  EXPECT_EQ(switchedIn, releasedIn) << "at the end of the frame of the release";
  EXPECT_EQ(oldSceneLastRan, releasedIn) << "after the old scene's updates of that frame";
  EXPECT_TRUE(load->isDone());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(engine->scene().name(), "large");
  EXPECT_EQ(objects(), 120u * 7u);
  EXPECT_TRUE(capture->texts(LogLevel::Error).empty());
}

TEST_F(BackgroundLoadTest, ATimedLoadGetsThereWithProgressThatNeverFalls) {
  makeEngine(true);
  auto load = engine->loadSceneAsync("large");
  float last = 0;
  bool fell = false;
  for (int i = 0; i < 100000 && !load->isDone(); ++i) {
    frame();
    fell |= load->progress() < last;
    last = load->progress();
  }
  EXPECT_TRUE(load->isDone());
  EXPECT_FALSE(fell);
  EXPECT_EQ(engine->scene().name(), "large");
  EXPECT_EQ(objects(), 120u * 7u);

  // A root object that takes longer to make than a step's slice still gets made, a step at a time.
  auto wide = engine->loadSceneAsync("wide");
  for (int i = 0; i < 100000 && !wide->isDone(); ++i) frame();
  EXPECT_TRUE(wide->isDone());
  EXPECT_EQ(objects(), 3001u);
}

TEST_F(BackgroundLoadTest, CompiledTreesStandInForUnchangedTextsOnly) {
  const std::filesystem::path compiled = root / "compiled";
  auto compile = [&](const std::string& file, const std::string& text) {
    std::filesystem::create_directories(compiledTreePath(compiled, file).parent_path());
    std::ofstream(compiledTreePath(compiled, file), std::ios::binary) << compileTree(parseYamlText(text, file), text);
  };
  // A tree made from another text than the file holds now: the text wins.
  compile("scenes/here.yaml", "objects:\n  - name: Stale\n");
  compile("prefabs/lamp.yaml", "object:\n  name: Lamp\n  children: [{name: Bulb}]\n");
  engine->setSceneSource(std::make_unique<FileSceneSource>(compiled));
  engine->loadScene("here");
  frame();
  EXPECT_EQ(engine->scene().roots()[0]->name(), "Here");
  // A tree stamped with the file's very text is used instead of parsing it (this one, made from other text
  // and stamped with the file's, shows which was read).
  const std::string here = "objects:\n  - name: Here\n    components: [{type: Test_LoadCounter}]\n";
  std::ofstream(compiledTreePath(compiled, "scenes/here.yaml"), std::ios::binary)
      << compileTree(parseYamlText("objects:\n  - name: FromTree\n", "scenes/here.yaml"), here);
  auto load = engine->loadSceneAsync("here");
  for (int i = 0; i < 20 && !load->isDone(); ++i) frame();
  EXPECT_EQ(engine->scene().roots()[0]->name(), "FromTree");
  EXPECT_TRUE(capture->texts(LogLevel::Error).empty());
}

TEST_F(BackgroundLoadTest, ABrokenFileIsLoggedAndKeepsTheCurrentScene) {
  auto load = engine->loadSceneAsync("broken");
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(engine->scene().name(), "here");
  EXPECT_FALSE(load->isDone());
  EXPECT_LT(load->progress(), 0.9f);
  auto errors = capture->texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], ::testing::HasSubstr("scenes/broken.yaml:3:25: objects[1].components[0].type: unknown component type"));
}

TEST_F(BackgroundLoadTest, ASceneChangeStopsTheLoadsTheOldSceneAskedFor) {
  // An immediate load while a background load runs: the background load stops and never switches.
  auto load = engine->loadSceneAsync("large");
  frame();
  engine->loadScene("broken");  // fails: the current scene stays, and so does its load
  frame();
  engine->loadScene("here");
  frame();
  EXPECT_EQ(engine->scene().name(), "here");
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_EQ(engine->scene().name(), "here") << "the stopped load never switches";
  EXPECT_FALSE(load->isDone());
  EXPECT_TRUE(capture->contains("Background load of scene 'large' stopped: the scene that asked for it was replaced"));

  // Two loads of one scene asked for by one scene switch once.
  auto first = engine->loadSceneAsync("large");
  auto second = engine->loadSceneAsync("large");
  int switches = 0;
  engine->onSceneChanged = [&](const Scene&) { ++switches; };
  for (int i = 0; i < 300; ++i) frame();
  EXPECT_EQ(switches, 1);
  EXPECT_TRUE(first->isDone());
  EXPECT_FALSE(second->isDone());
}

TEST_F(BackgroundLoadTest, AnEngineGoneBeforeItsLoadLeavesTheHandleHarmless) {
  auto load = engine->loadSceneAsync("large");
  frame();
  capture.reset();
  engine.reset();
  EXPECT_FALSE(load->isDone());
  EXPECT_LT(load->progress(), 0.9f);
}

}  // namespace

namespace testing {
void registerBackgroundLoadTestComponents(ComponentRegistry& registry) {
  addTestComponent<FrameCounter>(registry, "LoadCounter");
}
}  // namespace testing
}  // namespace somnia
