/*
 * Runs the app headless against the real content and judges each run by its return status, its
 * captured output, the dumped state or the settings file left on disk. Runs within one fixture
 * test share a temporary folder, so what one run stores is where the next one starts. The timeline
 * tests need no content: they check parse errors, then drive a hand-built engine frame by frame
 * while a probe component records the input it sees.
 */
#include <gmock/gmock.h>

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
  // Takes the options by value, so the content folder set here stays out of the caller's copy and
  // a test can adjust one HeadlessOptions from run to run.
  std::string run(HeadlessOptions o, int* status = nullptr) {
    o.contentDir = SOMNIA_CONTENT_DIR;
    ::testing::internal::CaptureStdout();
    int s = runHeadless(o);
    if (status) *status = s;
    return ::testing::internal::GetCapturedStdout();
  }
  // Keeps the start order and any repeats. In "[frame 0] scene: splash" the tag is found at 8 and
  // is 9 characters long, so the name begins at 17.
  std::vector<std::string> scenesIn(const std::string& out) {
    std::vector<std::string> scenes;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (auto at = line.find("] scene: "); at != std::string::npos) scenes.push_back(line.substr(at + 9));
    return scenes;
  }
  // Inside somnia, plain testing means somnia::testing, which is why GoogleTest names in this file
  // are written with a leading ::.
  testing::TempFolder folder{"somnia-headless"};
  // Refers into folder, so it must stay declared after it: members are initialised in declaration
  // order.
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
  // The tutorial shows again because the first run ended inside it without storing it as done.
  EXPECT_THAT(scenesIn(out), ::testing::ElementsAre("splash", "tutorial", "02_Beach_MainMenu"));
  EXPECT_THAT(out, ::testing::HasSubstr("[frame 0] scene: splash"));
  nlohmann::json state = nlohmann::json::parse(std::ifstream(dir / "state.json"));
  EXPECT_EQ(state["settings"]["tutorial"], 1);
  EXPECT_EQ(state["scene"], "02_Beach_MainMenu");

  // Naming the scene plays the tutorial even though the store already marks it done; clearing the
  // name afterwards goes back to the splash, which now skips it.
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
  // Starts as the opposite of the expected value, so the check cannot pass on a status that was
  // never written.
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

// --- input timelines ---

TEST(InputTimelineTest, BrokenTimelinesNameTheLine) {
  // Errors read file:line:column. A bad value is reported where the value starts (column 10 for
  // the list after "  press: "), an unknown key where the key starts (column 3).
  const std::pair<const char*, const char*> cases[] = {
      {"- at: 1\n  press: [Fire1]\n", "t.yaml:2:10: expected a name for press"},
      {"- press: Fire1\n", "t.yaml:1:3: an event needs \"at\" (seconds) or \"frame\""},
      {"- at: soon\n  press: Fire1\n", "t.yaml:1:7: expected a number for at"},
      {"- at: 1\n  jump: true\n", "t.yaml:2:3: unknown key \"jump\""},
      {"at: 1\n", "t.yaml:1:1: an input timeline is a list of events"},
  };
  for (auto [text, error] : cases) {
    try {
      InputTimeline::parse(text, "t.yaml");
      ADD_FAILURE() << "no error for " << text;
    } catch (const TimelineError& e) {
      EXPECT_STREQ(e.what(), error);
    }
  }
}

// Polls in update, so a held axis adds an entry each frame, while a tap adds one "down" and one
// "up".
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
  // Seven frames make 0.117 s: past the look at 0.1 s, still short of the axis at 0.2 s, so the
  // probe has seen just the tap.
  for (int i = 0; i < 7; ++i) engine.runFrame(1.0f / 60);
  EXPECT_THAT(probe.seen, ::testing::ElementsAre("down", "up"));
  Vec3 forward = head.transform().forward();
  EXPECT_NEAR(forward.y, -0.7071f, 1e-3f);  // 45 degrees down toward the target
  EXPECT_NEAR(forward.z, 0.7071f, 1e-3f);
  EXPECT_NEAR(head.transform().eulerAngles().x, 45.0f, 1e-2f);
  // Thirteen frames in total make 0.217 s, past the last event.
  for (int i = 0; i < 6; ++i) engine.runFrame(1.0f / 60);
  EXPECT_TRUE(timeline.finished());
  EXPECT_EQ(probe.seen.back(), "axis");
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
// Stands outside the anonymous namespace so that other files can link to it.
void registerHeadlessTestComponents(ComponentRegistry& registry) {
  addTestComponent<InputProbe>(registry, "InputProbe");
}
}  // namespace somnia::testing
