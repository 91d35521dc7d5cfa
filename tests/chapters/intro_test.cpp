// Chapter 1, the intro, played headless as a player would, with the player's own inputs only: its loading
// scene, then 03_Scene_Intro from the waking to the loading of 03_1_Alice, by gaze walking (mode 1) and by
// walking in place (mode 2, the accelerometer stepping while the player walks on the spot).
#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/headless_run.h"
#include "platform/store/settings_store.h"
#include "progress/counters.h"

namespace somnia {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const std::filesystem::path kTimelines = std::filesystem::path(CHAPTERS_TESTS_DIR) / "timelines";

struct Outcome {
  std::string out;
  json state;

  // The log up to the line that starts `scene` (all of it when that scene never starts).
  std::string logBefore(const std::string& scene) const {
    const size_t at = out.find("scene: " + scene + "\n");
    return at == std::string::npos ? out : out.substr(0, at);
  }
  const json& object(const std::string& path) const {
    for (const json& o : state["objects"])
      if (o["path"] == path) return o;
    throw std::runtime_error("no object " + path + " in the state");
  }
};

// Error and warning lines of a log.
std::vector<std::string> complaints(const std::string& log) {
  std::vector<std::string> found;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find("] ERROR: ") != std::string::npos || line.find("] WARNING: ") != std::string::npos)
      found.push_back(line);
  return found;
}

// A player stepping on the spot, as the walking filter reads the phone: the vertical axis bobbing
// ±0.45 g at two steps a second about -1 g during each span (seconds), at rest outside them.
std::string stepping(const std::vector<std::pair<double, double>>& spans, double dt = 1.0 / 60.0) {
  std::ostringstream t;
  for (auto [from, to] : spans) {
    const long first = std::lround(from / dt), last = std::lround(to / dt);
    for (long frame = first; frame < last; ++frame)
      t << "- {frame: " << frame << ", acceleration: [0, " << -1.0 + 0.45 * std::sin(2 * M_PI * 2 * (frame - first) * dt)
        << ", 0]}\n";
    t << "- {frame: " << last << ", acceleration: [0, -1, 0]}\n";
  }
  return t.str();
}

class IntroChapter : public ::testing::Test {
 protected:
  IntroChapter() {
    dir = std::filesystem::temp_directory_path() / ("somnia-intro-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~IntroChapter() override { std::filesystem::remove_all(dir); }

  // Plays from `scene` for `seconds` with the timeline's text, on a store holding `keys`.
  Outcome play(const std::string& scene, const std::string& timeline, double seconds, std::map<std::string, int> keys) {
    {
      auto store = SettingsStore::open(dir / "settings.db");
      for (const auto& [key, value] : keys) store->setInt(key, value);
      store->save();
    }
    std::ofstream(dir / "input.yaml") << timeline;
    HeadlessOptions o;
    o.scene = scene;
    o.seconds = seconds;
    o.inputFile = (dir / "input.yaml").string();
    o.contentDir = SOMNIA_CONTENT_DIR;
    o.settingsFile = (dir / "settings.db").string();
    o.dumpStateFile = (dir / "state.json").string();
    Outcome run;
    ::testing::internal::CaptureStdout();
    const int status = runHeadless(o);
    run.out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << run.out;
    std::ifstream in(o.dumpStateFile);
    run.state = json::parse(in);
    return run;
  }
  static std::string file(const std::string& name) {
    std::ifstream in(kTimelines / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path dir;
};

struct ModeCase {
  const char* name;
  int gameplaypref;
  const char* timeline;
  std::vector<std::pair<double, double>> steps;  // seconds of walking on the spot
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class IntroPlayThrough : public IntroChapter, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(IntroPlayThrough, FromTheWakingToAlice) {
  const ModeCase& c = GetParam();
  const float postersBefore = classCounter("PosterManager");
  Outcome r = play("03_Scene_Intro", file(c.timeline) + stepping(c.steps), 56, {{"gameplaypref", c.gameplaypref}});

  EXPECT_THAT(r.out, HasSubstr("scene: 03_1_Alice\n")) << "the chapter ends by loading Alice's scene";
  EXPECT_THAT(complaints(r.logBefore("03_1_Alice")), IsEmpty());

  // The run's and the chapter's times are stored, the poster on the board counted, time runs normally.
  const json& settings = r.state["settings"];
  EXPECT_GT(settings["totaltime"].get<double>(), 40);
  EXPECT_GT(settings["totaltimeChap1"].get<double>(), 40);
  EXPECT_EQ(r.state["classWide"]["counters"]["PosterManager"], postersBefore + 1);
  EXPECT_EQ(r.state["timeScale"], 1.0) << "the slow motion has ended";
}

INSTANTIATE_TEST_SUITE_P(
    IntroChapter, IntroPlayThrough,
    ::testing::Values(ModeCase{"GazeWalking", 1, "03_Scene_Intro_mode1.yaml", {}},
                      ModeCase{"WalkingInPlace", 2, "03_Scene_Intro_mode2.yaml", {{19, 26.5}, {30, 41.5}, {45.5, 52}}}),
    [](const auto& info) { return std::string(info.param.name); });

// New game on the beach opens the run: for the 30 s its loader waits, the tide comes in and the view
// darkens; then the intro's loading scene.
TEST_F(IntroChapter, NewGameBringsTheTideInAndDarkensIntoTheLoadingScene) {
  const std::string lookAtNewGame = file("../../../docs/screenshots/timelines/opening_new_game.yaml");
  Outcome late = play("02_Beach_MainMenu", lookAtNewGame, 30, {{"tutorial", 1}});
  EXPECT_EQ(late.state["scene"], "02_Beach_MainMenu");
  EXPECT_LT(late.object("NewRun/Tide")["position"][2].get<double>(), 15) << "the tide has come in";
  double alpha = -1;
  for (const json& c : late.object("NewRun/Dusk")["components"])
    if (c["type"] == "CanvasGroup") alpha = c["fields"]["alpha"].get<double>();
  EXPECT_GT(alpha, 0.9) << "the view has nearly gone dark";

  Outcome r = play("02_Beach_MainMenu", lookAtNewGame, 34, {{"tutorial", 1}});
  EXPECT_THAT(r.out, HasSubstr("scene: Loading_03_intro\n"));
  EXPECT_THAT(complaints(r.logBefore("03_Scene_Intro")), IsEmpty());
  EXPECT_EQ(r.state["settings"]["totaltime"].get<double>() < 4, true) << "the new run started from 0";
}

// The loading scene: a second of dark, then the chapter; reaching it unlocks chapter 1 in the chapter menu.
TEST_F(IntroChapter, TheLoadingSceneLeadsToTheChapterAfterASecond) {
  Outcome r = play("Loading_03_intro", "", 1.5, {});
  EXPECT_THAT(r.out, HasSubstr("[frame 60] scene: 03_Scene_Intro\n"));
  EXPECT_THAT(complaints(r.out), IsEmpty());
  EXPECT_EQ(r.state["settings"]["chapter1"], 1);
}

// A player who only looks ahead never leaves the cellar: the door waits for a look at its handle, and the
// chapter does not end by itself. The filter chosen in the menu is on both eyes.
TEST_F(IntroChapter, APlayerWhoNeverLooksAtTheHandleStaysInTheCellar) {
  Outcome r = play("03_Scene_Intro", "- {at: 0.5, tap: Fire1}\n", 60, {{"gameplaypref", 1}, {"filterHorror", 1}});
  for (const char* eye : {"Player/cardB/Head/EyeLeft", "Player/cardB/Head/EyeRight"}) {
    for (const json& c : r.object(eye)["components"]) {
      if (c["type"] == "HorrorFilter") {
        EXPECT_TRUE(c["enabled"].get<bool>()) << eye;
      }
    }
  }
  EXPECT_THAT(r.out, ::testing::Not(HasSubstr("scene: 03_1_Alice")));
  EXPECT_THAT(complaints(r.out), IsEmpty());
  EXPECT_TRUE(r.object("CellarDoor/Closed")["activeSelf"].get<bool>());
  EXPECT_LT(r.object("Player")["position"][2].get<double>(), 4.0) << "the closed door stops the walk";
  EXPECT_TRUE(r.object("HandleCue")["activeSelf"].get<bool>()) << "the handle is lit for the player to find";
}

}  // namespace
}  // namespace somnia
