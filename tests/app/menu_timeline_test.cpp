// The game's menus played headless with the real content: input timelines aim the gaze at the buttons, and
// the log (scene changes, errors) and the state dump (settings, objects) show what the player got.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/headless_run.h"
#include "platform/scene_file/scene_file.h"
#include "platform/store/settings_store.h"

namespace somnia {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using nlohmann::json;

const std::filesystem::path kTimelines = MENU_TIMELINES_DIR;

struct SceneLine {
  long frame;
  std::string name;
};

// One headless run: its status, its standard output, and its state at the end.
struct Outcome {
  int status = -1;
  std::string out;
  json state;

  std::vector<SceneLine> scenes() const {
    std::vector<SceneLine> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (auto at = line.find("] scene: "); at != std::string::npos && line.rfind("[frame ", 0) == 0)
        found.push_back({std::stol(line.substr(7, at - 7)), line.substr(at + 9)});
    return found;
  }
  std::vector<std::string> sceneNames() const {
    std::vector<std::string> names;
    for (const SceneLine& s : scenes()) names.push_back(s.name);
    return names;
  }
  // Log lines of one level ("ERROR", "WARNING"), without their frame prefix.
  std::vector<std::string> lines(const std::string& level) const {
    std::vector<std::string> found;
    std::istringstream in(out);
    const std::string tag = "] " + level + ": ";
    for (std::string line; std::getline(in, line);)
      if (auto at = line.find(tag); at != std::string::npos) found.push_back(line.substr(at + tag.size()));
    return found;
  }
  const json* object(const std::string& path) const {
    for (const json& o : state["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  // Whether the component of that type on the object at `path` is enabled; throws if there is none.
  bool componentEnabled(const std::string& path, const std::string& type) const {
    const json* o = object(path);
    if (!o) throw std::runtime_error("no object " + path + " in the state");
    for (const json& c : (*o)["components"])
      if (c["type"] == type) return c["enabled"].get<bool>();
    throw std::runtime_error("no " + type + " on " + path);
  }
};

class MenuRuns : public ::testing::Test {
 protected:
  MenuRuns() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = std::filesystem::temp_directory_path() / ("somnia-menu-runs-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::create_directories(dir);
  }
  ~MenuRuns() override { std::filesystem::remove_all(dir); }

  std::filesystem::path settingsFile() const { return dir / "settings.db"; }

  // Writes keys into the settings file before the run, as earlier plays would have.
  void seed(const std::map<std::string, int>& keys) {
    auto store = SettingsStore::open(settingsFile());
    for (const auto& [key, value] : keys) store->setInt(key, value);
    store->save();
  }

  Outcome play(HeadlessOptions o) {
    o.contentDir = SOMNIA_CONTENT_DIR;
    o.settingsFile = settingsFile().string();
    o.dumpStateFile = (dir / "state.json").string();
    Outcome run;
    ::testing::internal::CaptureStdout();
    run.status = runHeadless(o);
    run.out = ::testing::internal::GetCapturedStdout();
    if (std::ifstream in(o.dumpStateFile); in) run.state = json::parse(in);
    return run;
  }

  std::filesystem::path dir;
};

// A timeline, where it starts, what the store holds before it, and what the player must end up with.
struct TimelineCase {
  const char* name;
  const char* timeline;
  const char* scene;  // empty: the first scene of the build
  double seconds;
  std::map<std::string, int> seeded;
  std::vector<std::string> scenes;           // every scene started, in order
  std::map<std::string, json> settings;      // keys read from the store at the end
  std::vector<std::string> logged;           // texts the output must hold
  std::vector<std::string> expectedErrors;   // the only error lines allowed
  std::function<void(const Outcome&)> alsoCheck;
};

void PrintTo(const TimelineCase& c, std::ostream* os) { *os << c.name; }

const std::map<std::string, int> kTutorialDone = {{"tutorial", 1}};

std::vector<TimelineCase> timelineCases() {
  return {
      {"FirstStartGoesThroughTheTutorialToTheMainMenu", "first_start.yaml", "", 13, {},
       {"splash", "tutorial", "02_Beach_MainMenu"}, {{"tutorial", 1}}, {}, {},
       [](const Outcome& r) {
         // The tutorial waits for the gaze: the menu comes 2 s (the button's time) and 1 s (the finishing
         // loader's) after the look at 9 s.
         auto scenes = r.scenes();
         ASSERT_EQ(scenes.size(), 3u);
         EXPECT_GE(scenes[2].frame, 9 * 60 + 3 * 60 - 2);
       }},
      {"LaterStartsSkipTheTutorialAndTheSplashCanBeSkipped", "skip_splash.yaml", "", 6, kTutorialDone,
       {"splash", "02_Beach_MainMenu"}, {}, {}, {},
       [](const Outcome& r) {
         // Without the skip the sequence lasts 7.5 s; the skip fires 1 s after the look at 3 s, then fades 1 s.
         ASSERT_EQ(r.scenes().size(), 2u);
         EXPECT_LE(r.scenes()[1].frame, 5 * 60 + 5);
       }},
      {"NewGameStartsARunThatUnlocksTheFirstChapter", "new_game.yaml", "02_Beach_MainMenu", 34,
       {{"tutorial", 1}, {"chapter1", 0}},
       {"02_Beach_MainMenu", "Loading_03_intro", "03_Scene_Intro"}, {{"totaltime", 0.0}, {"chapter1", 1}}, {}, {},
       nullptr},
      {"ChoosingComicsStoresItAndShowsItOnBothEyes", "choose_comics.yaml", "02_Beach_MainMenu", 5.5,
       {{"tutorial", 1}, {"EndGame", 1}, {"filterHorror", 1}},
       {"02_Beach_MainMenu", "filters"}, {{"filterComics", 1}, {"filterHorror", 0}}, {}, {},
       [](const Outcome& r) {
         for (const char* eye : {"Player/Head/EyeLeft", "Player/Head/EyeRight"}) {
           EXPECT_TRUE(r.componentEnabled(eye, "ComicsFilter")) << eye;
           EXPECT_FALSE(r.componentEnabled(eye, "HorrorFilter")) << eye;
         }
       }},
      {"TheFilterEntryIsHiddenUntilTheGameIsFinished", "filter_entry_locked.yaml", "02_Beach_MainMenu", 3,
       kTutorialDone, {"02_Beach_MainMenu"}, {}, {},
       {"Input timeline line 2: no active object \"loadlevelMenu/VisualFilter\" to look at"}, nullptr},
      {"ChoosingGameplayMode2StoresItAndGoesBack", "gameplay_mode_2.yaml", "02_Beach_MainMenu", 8.5, kTutorialDone,
       {"02_Beach_MainMenu", "gameplay", "02_Beach_MainMenu"}, {{"gameplaypref", 2}}, {}, {}, nullptr},
      {"TheChapterMenuOffersTheReachedChapterAndLoadsIt", "chapter_menu.yaml", "02_Beach_MainMenu", 12.5,
       {{"tutorial", 1}, {"chapter3", 1}},
       {"02_Beach_MainMenu", "chapitres", "Loading_05_1_Prison", "05_1_Aeration_Prison"}, {{"chapter3", 1}},
       {"INFO: Time Until Level Is Loaded: 1.98"},
       {"Input timeline line 5: no active object \"loadlevelMenu/Chapter1\" to look at"}, nullptr},
      {"AnOutwardLinkOpensTheStorePageAndHidesTheMenu", "outward_link.yaml", "02_Beach_MainMenu", 3, kTutorialDone,
       {"02_Beach_MainMenu"}, {}, {"INFO: Open URL: https://example.org/somnia/store/app"}, {},
       [](const Outcome& r) {
         const json* menu = r.object("loadlevelMenu");
         ASSERT_NE(menu, nullptr);
         EXPECT_FALSE((*menu)["activeSelf"].get<bool>());
       }},
      {"TheMenuComesBackAfterAnOutwardLinkAndTheLinkOpensOnce", "outward_link.yaml", "02_Beach_MainMenu", 12,
       kTutorialDone, {"02_Beach_MainMenu"}, {}, {}, {},
       [](const Outcome& r) {
         // Fired at 2 s (1.5 s of gaze), back 4 s later; the gaze stays on the link, which does not fire again.
         const json* menu = r.object("loadlevelMenu");
         ASSERT_NE(menu, nullptr);
         EXPECT_TRUE((*menu)["activeSelf"].get<bool>());
         size_t opened = 0;
         for (size_t at = 0; (at = r.out.find("INFO: Open URL: ", at)) != std::string::npos; ++at) ++opened;
         EXPECT_EQ(opened, 1u) << r.out;
       }},
      {"QuitEndsTheGame", "quit.yaml", "02_Beach_MainMenu", 5, kTutorialDone, {"02_Beach_MainMenu"}, {},
       {"] quit"}, {}, nullptr},
  };
}

class MenuTimeline : public MenuRuns, public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(MenuTimeline, PlaysToItsOutcome) {
  const TimelineCase& c = GetParam();
  if (!c.seeded.empty()) seed(c.seeded);
  HeadlessOptions o;
  o.scene = c.scene;
  o.seconds = c.seconds;
  o.inputFile = (kTimelines / c.timeline).string();
  Outcome r = play(o);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.sceneNames(), ElementsAreArray(c.scenes)) << r.out;
  for (const auto& [key, value] : c.settings) EXPECT_EQ(r.state["settings"][key], value) << key << "\n" << r.out;
  for (const std::string& text : c.logged) EXPECT_THAT(r.out, HasSubstr(text));
  EXPECT_THAT(r.lines("ERROR"), ElementsAreArray(c.expectedErrors)) << r.out;
  EXPECT_THAT(r.lines("WARNING"), ::testing::IsEmpty()) << r.out;
  if (c.alsoCheck) c.alsoCheck(r);
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuTimeline, ::testing::ValuesIn(timelineCases()),
                         [](const ::testing::TestParamInfo<TimelineCase>& info) { return std::string(info.param.name); });

// Every scene of the build starts from its file and runs a second without an error or a warning.
std::vector<std::string> buildSceneNames() {
  std::vector<std::string> names;
  for (const BuildScene& s : loadBuildList(std::filesystem::path(SOMNIA_CONTENT_DIR) / "build.yaml").scenes)
    names.push_back(s.name);
  return names;
}

class BuildScenes : public MenuRuns, public ::testing::WithParamInterface<std::string> {};

TEST_P(BuildScenes, LoadsAndRunsSixtyFramesCleanly) {
  HeadlessOptions o;
  o.scene = GetParam();
  o.frames = 60;
  Outcome r = play(o);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_FALSE(r.scenes().empty()) << r.out;
  EXPECT_EQ(r.scenes().front().name, GetParam());
  EXPECT_EQ(r.scenes().front().frame, 0);
  EXPECT_THAT(r.lines("ERROR"), ::testing::IsEmpty()) << r.out;
  EXPECT_THAT(r.lines("WARNING"), ::testing::IsEmpty()) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Content, BuildScenes, ::testing::ValuesIn(buildSceneNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The headset rig, which no menu uses yet: its ring reticle's ray drives the headset kind of gaze button.
TEST_F(MenuRuns, TheHeadsetRigWorksItsOwnKindOfGazeButton) {
  const std::filesystem::path scene = dir / "headset_probe.yaml";
  std::ofstream(scene) << R"(objects:
  - name: Player
    prefab: prefabs/player_rig_headset.yaml
  - name: Door
    position: [0.5, 1.7, 3]
    components:
      - type: BoxCollider
        size: [1, 0.4, 0.05]
      - type: QRV_ZapperAction_Grvr
        timeToActivate: 1
        CallFunctionOnActivate: active_action
        GameObjectToActivate: {ref: loader}
  - name: Loader
    id: loader
    components:
      - type: load_level_velk
        sceneFileName: 02_Beach_MainMenu
)";
  const std::filesystem::path timeline = dir / "look.yaml";
  std::ofstream(timeline) << "- at: 0.5\n  look_at: Door\n";
  HeadlessOptions o;
  o.scene = scene.string();
  o.seconds = 2;
  o.inputFile = timeline.string();
  Outcome r = play(o);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.sceneNames(), ElementsAreArray({"headset_probe", "02_Beach_MainMenu"})) << r.out;
  EXPECT_THAT(r.lines("ERROR"), ::testing::IsEmpty()) << r.out;
  EXPECT_THAT(r.lines("WARNING"), ::testing::IsEmpty()) << r.out;
}

}  // namespace
}  // namespace somnia
