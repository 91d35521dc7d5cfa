#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/headless_run.h"
#include "platform/core/head_tracker.h"
#include "platform/core/registry.h"
#include "platform/input/input_timeline.h"
#include "platform/store/settings_store.h"
#include "support/temp_folder.h"
#include "support/test_areas.h"

namespace somnia {
namespace {

class HeadlessTest : public ::testing::Test {
 protected:
  std::string run(HeadlessOptions o, int* status = nullptr) {
    o.contentDir = SOMNIA_CONTENT_DIR;
    ::testing::internal::CaptureStdout();
    int s = runHeadless(o);
    if (status) *status = s;
    return ::testing::internal::GetCapturedStdout();
  }
  std::vector<std::string> scenesIn(const std::string& out) {
    std::vector<std::string> scenes;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (auto at = line.find("] scene: "); at != std::string::npos) scenes.push_back(line.substr(at + 9));
    return scenes;
  }
  testing::TempFolder folder{"somnia-headless"};
  const std::filesystem::path& dir = folder.path();
};

TEST_F(HeadlessTest, FirstStartGoesThroughTheTutorialAndLaterStartsDoNot) {
  HeadlessOptions o;
  o.settingsFile = (dir / "settings.db").string();
  o.seconds = 15;
  o.dumpStateFile = (dir / "state.json").string();
  // Without the player's gaze the tutorial waits: its button is off to the side.
  EXPECT_THAT(scenesIn(run(o)), ::testing::ElementsAre("splash", "tutorial"));
  std::ofstream(dir / "look.yaml") << "- at: 9\n  look_at: Continue\n";
  o.inputFile = (dir / "look.yaml").string();
  int status = -1;
  std::string out = run(o, &status);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(scenesIn(out), ::testing::ElementsAre("splash", "tutorial", "02_Beach_MainMenu"));
  EXPECT_THAT(out, ::testing::HasSubstr("[frame 0] scene: splash"));
  nlohmann::json state = nlohmann::json::parse(std::ifstream(dir / "state.json"));
  EXPECT_EQ(state["settings"]["tutorial"], 1);
  EXPECT_EQ(state["scene"], "02_Beach_MainMenu");

  o.scene = "tutorial";
  EXPECT_THAT(scenesIn(run(o)), ::testing::ElementsAre("tutorial", "02_Beach_MainMenu"));
  o.scene.clear();
  EXPECT_THAT(scenesIn(run(o)), ::testing::ElementsAre("splash", "02_Beach_MainMenu"));
}

TEST_F(HeadlessTest, AStartSceneThatCannotLoadEndsTheRunWithAnError) {
  HeadlessOptions o;
  o.settingsFile = (dir / "settings.db").string();
  o.frames = 1;
  o.scene = "no_such_scene";
  int status = 0;
  run(o, &status);
  EXPECT_EQ(status, 1);
}

TEST_F(HeadlessTest, SettingsFileThatIsNotAStoreIsRefusedAndKept) {
  std::ofstream(dir / "garbage.db") << "this is not a settings store, just some words to keep";
  HeadlessOptions o;
  o.settingsFile = (dir / "garbage.db").string();
  o.frames = 1;
  int status = 0;
  run(o, &status);
  EXPECT_EQ(status, 1);
  std::ifstream in(dir / "garbage.db");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "this is not a settings store, just some words to keep");
}

// Names and keys come from files: bytes that are not UTF-8 must not end the run when the dump is written, and
// are escaped in the log. A scene file that is not UTF-8 is refused where the bad byte stands.
TEST_F(HeadlessTest, TextThatIsNotUtf8IsReplacedInTheDumpAndEscapedInTheLog) {
  std::ofstream(dir / "bad.yaml") << "objects:\n  - name: bad\xff\n  - name: Eye\n    tag: MainCamera\n";
  std::ofstream(dir / "good.yaml") << "objects:\n  - name: Eye\n    tag: MainCamera\n";
  std::ofstream(dir / "input.yaml") << "- frame: 1\n  look_at: ghost\xfe\n";
  {
    auto store = SettingsStore::open(dir / "settings.db");
    store->setInt("key\xfe", 1);
    store->save();
  }
  HeadlessOptions o;
  o.settingsFile = (dir / "settings.db").string();
  o.scene = (dir / "bad.yaml").string();
  o.frames = 3;
  int status = -1;
  run(o, &status);
  EXPECT_EQ(status, 1);

  o.scene = (dir / "good.yaml").string();
  o.inputFile = (dir / "input.yaml").string();
  o.dumpStateFile = (dir / "state.json").string();
  std::string out = run(o, &status);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(out, ::testing::HasSubstr("no active object \"ghost\\xFE\" to look at"));
  nlohmann::json state = nlohmann::json::parse(std::ifstream(dir / "state.json"));
  EXPECT_EQ(state["settings"]["key\xEF\xBF\xBD"], 1);  // U+FFFD
}

// The timeline is read as a regular file of at most 8 MiB: a folder, a device, a pipe or /proc/self/mem used
// to be an empty timeline, or memory without end.
TEST_F(HeadlessTest, AnInputTimelineThatIsNotARegularFileIsRefused) {
  std::filesystem::create_directories(dir / "folder.yaml");
  ASSERT_EQ(::mkfifo((dir / "pipe.yaml").c_str(), 0600), 0);
  std::ofstream(dir / "huge.yaml") << "# " << std::string(8 * 1024 * 1024, 'x') << "\n";
  const std::pair<std::string, std::string> cases[] = {
      {(dir / "folder.yaml").string(), "folder.yaml: is a folder, not an input timeline file"},
      {"/dev/zero", "somnia: /dev/zero: is a character device, not an input timeline file"},
      {(dir / "pipe.yaml").string(), "pipe.yaml: is a pipe, not an input timeline file"},
      {"/proc/self/mem", "somnia: /proc/self/mem: cannot read the file: "},
      {(dir / "huge.yaml").string(), "huge.yaml: an input timeline file may hold at most 8 MiB, this one has 8388611 bytes"},
  };
  for (const auto& [file, error] : cases) {
    HeadlessOptions o;
    o.settingsFile = (dir / "settings.db").string();
    o.inputFile = file;
    o.frames = 1;
    int status = 0;
    ::testing::internal::CaptureStderr();
    run(o, &status);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr(error));
    EXPECT_EQ(status, 1) << file;
  }
}

// --- input timelines ---

TEST(InputTimelineTest, BrokenTimelinesNameTheLine) {
  const std::string deep(600, '[');
  const std::pair<std::string, std::string> cases[] = {
      {"- at: 1\n  press: [Fire1]\n", "t.yaml:2:10: expected a name for press"},
      {"- press: Fire1\n", "t.yaml:1:3: an event needs \"at\" (seconds) or \"frame\""},
      {"- at: soon\n  press: Fire1\n", "t.yaml:1:7: expected a number for at"},
      {"- at: 1\n  jump: true\n", "t.yaml:2:3: unknown key \"jump\""},
      {"at: 1\n", "t.yaml:1:1: an input timeline is a list of events"},
      {"- at: 1\n  head: {yaw: .nan}\n", "t.yaml:2:15: yaw: expected a finite number, got \".nan\""},
      {"- at: 1\n  pointer: {position: [.nan, .nan]}\n", "t.yaml:2:24: x: expected a finite number, got \".nan\""},
      {"- at: 1\n  acceleration: [0, 1e39, 0]\n", "t.yaml:2:21: y: the number \"1e39\" is out of range"},
      {"- at: .inf\n  tap: Fire1\n", "t.yaml:1:7: at: expected a finite number, got \".inf\""},
      {"- frame: 1e30\n  tap: Fire1\n", "t.yaml:1:10: frame is a whole number from 0 to 1000000000"},
      {"- frame: -1\n  tap: Fire1\n", "t.yaml:1:10: frame is a whole number from 0 to 1000000000"},
      {deep, "t.yaml:1:1: lists and maps nest more than 499 levels deep, more than a content file may"},
  };
  for (auto [text, error] : cases) {
    try {
      InputTimeline::parse(text, "t.yaml");
      ADD_FAILURE() << "no error for " << text;
    } catch (const TimelineError& e) {
      EXPECT_EQ(e.what(), error);
    }
  }
}

TEST(InputTimelineTest, BrokenChainsNameTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"chain: {scene: splash}\n", "c.yaml:1:8: chain is a list of steps {scene: NAME, timeline: FILE}"},
      {"chain:\n  - {timeline: a.yaml}\n", "c.yaml:2:5: a step is a map with \"scene\" and, if there is something to do, \"timeline\""},
      {"chain:\n  - {scene: splash, wait: 2}\n", "c.yaml:2:21: unknown key \"wait\" in a step (expected scene, timeline)"},
      {"chain: []\nloop: true\n", "c.yaml:2:1: unknown key \"loop\" (a chain file has only \"chain\")"},
      // A step's timeline goes through the same bounded reader as the chain file.
      {"chain:\n  - {scene: splash, timeline: nowhere.yaml}\n", "nowhere.yaml: cannot open the file: no such file"},
      {"chain:\n  - {scene: splash, timeline: .}\n", ".: is a folder, not an input timeline file"},
  };
  for (auto [text, error] : cases) {
    try {
      InputTimeline::parse(text, "c.yaml");
      ADD_FAILURE() << "no error for " << text;
    } catch (const TimelineError& e) {
      EXPECT_STREQ(e.what(), error);
    }
  }
}

// Each scene visit plays its own step, counted from the visit's start; a visit the chain did not plan
// stops it with an error.
TEST_F(HeadlessTest, AChainPlaysEachScenesTimelineFromThatScenesStart) {
  std::ofstream(dir / "tutorial.yaml") << "- {at: 1, look_at: Continue}\n";
  std::ofstream(dir / "chain.yaml") << "chain:\n  - {scene: splash}\n  - {scene: tutorial, timeline: tutorial.yaml}\n"
                                       "  - {scene: 02_Beach_MainMenu}\n";
  HeadlessOptions o;
  o.inputFile = (dir / "chain.yaml").string();
  o.settingsFile = (dir / "chain.db").string();
  o.seconds = 14;
  const std::string out = run(o);
  EXPECT_THAT(scenesIn(out), ::testing::ElementsAre("splash", "tutorial", "02_Beach_MainMenu")) << out;
  EXPECT_THAT(out, ::testing::Not(::testing::HasSubstr("ERROR"))) << out;

  std::ofstream(dir / "wrong.yaml") << "chain:\n  - {scene: tutorial}\n";
  o.inputFile = (dir / "wrong.yaml").string();
  o.seconds = 0.1;
  EXPECT_THAT(run(o), ::testing::HasSubstr("ERROR: Input chain step 1: expected scene \"tutorial\", but \"splash\" started; the chain stops here"));
}

class InputProbe : public Component {
 public:
  std::vector<std::string> seen;
  void update() override {
    auto& in = engine().input();
    if (in.getButtonDown("Fire1")) seen.push_back("down");
    if (in.getButtonUp("Fire1")) seen.push_back("up");
    if (in.getAxis("Horizontal") != 0) seen.push_back("axis");
  }
  static void describe(TypeBuilder<InputProbe>&) {}
};

TEST(InputTimelineTest, EventsApplyWhenDueAndLookAtAimsTheHead) {
  Engine engine;
  engine.startScene(std::make_unique<Scene>("t", 0));
  GameObject& head = engine.scene().createObject("Head");
  head.setTag("MainCamera");
  head.addComponent<HeadTracker>();
  GameObject& target = engine.scene().createObject("Target");
  target.transform().setPosition({0, -1, 1});
  auto& probe = engine.scene().createObject("Probe").addComponent<InputProbe>();
  auto timeline = InputTimeline::parse(
      "- frame: 2\n  tap: Fire1\n- at: 0.1\n  look_at: Target\n- at: 0.2\n  axis: {Horizontal: 1}\n", "t.yaml");
  engine.inputSource = [&](Input& in) { timeline.apply(engine, in); };
  for (int i = 0; i < 7; ++i) engine.runFrame(1.0f / 60);
  EXPECT_THAT(probe.seen, ::testing::ElementsAre("down", "up"));
  Vec3 forward = head.transform().forward();
  EXPECT_NEAR(forward.y, -0.7071f, 1e-3f);  // 45 degrees down toward the target
  EXPECT_NEAR(forward.z, 0.7071f, 1e-3f);
  EXPECT_NEAR(head.transform().eulerAngles().x, 45.0f, 1e-2f);
  for (int i = 0; i < 6; ++i) engine.runFrame(1.0f / 60);
  EXPECT_TRUE(timeline.finished());
  EXPECT_EQ(probe.seen.back(), "axis");
}

// Events apply in file order once due, whatever order their times are written in; each frame looks only at the
// events falling due (a long timeline used to be scanned whole every frame).
TEST(InputTimelineTest, EventsWrittenOutOfOrderApplyWhenDue) {
  Engine engine;
  engine.startScene(std::make_unique<Scene>("t", 0));
  auto timeline = InputTimeline::parse(
      "- at: 0.05\n  axis: {H: 3}\n- frame: 1\n  axis: {H: 1}\n- at: 0.02\n  axis: {H: 2}\n- frame: 1\n  axis: {V: 1}\n", "t.yaml");
  engine.inputSource = [&](Input& in) { timeline.apply(engine, in); };
  std::vector<float> seen;
  for (int i = 0; i < 5; ++i) {
    engine.runFrame(1.0f / 60);
    seen.push_back(engine.input().getAxis("H"));
  }
  // Frame 1 (clock 2/60 = 0.033): the frame event and the one due at 0.02, in file order; frame 2 (0.05): the first.
  EXPECT_THAT(seen, ::testing::ElementsAre(0.0f, 2.0f, 3.0f, 3.0f, 3.0f));
  EXPECT_EQ(engine.input().getAxis("V"), 1.0f);
  EXPECT_TRUE(timeline.finished());
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
void registerHeadlessTestComponents(ComponentRegistry& registry) {
  addTestComponent<InputProbe>(registry, "InputProbe");
}
}  // namespace somnia::testing
