// Holding still never chooses anything. The head keeps its direction across a scene change, as a headset
// does, so a menu that put a button where the last scene's exit was would fire it by itself. For every gaze
// button of every menu scene: gaze at it until it fires, then hold the head still for 10 s in the scene it
// leads to (and in the same scene when it stays): no gaze button may fire again.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "app/game_setup.h"
#include "gaze/gaze_button.h"
#include "platform/core/object.h"
#include "platform/input/input_timeline.h"
#include "platform/store/settings_store.h"

namespace somnia {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Fire {
  double time;
  std::string scene, button;
};

// One play: a menu scene with every entry unlocked, the head aimed at one button and then held still.
class StillHead {
 public:
  // `firstStart`: the tutorial not done yet (the splash then leads to it), every other entry unlocked.
  StillHead(const std::string& scene, bool firstStart) {
    HeadlessOptions o;
    o.contentDir = SOMNIA_CONTENT_DIR;
    setup_ = setUpGame(o, true, Screen{1280, 720});
    Engine& e = engine();
    for (const char* key : {"tutorial", "EndGame", "chapter1", "chapter2", "chapter3", "chapter4", "chapter5"})
      if (!firstStart || std::string(key) != "tutorial") e.settings().setInt(key, 1);
    e.settings().save();
    e.log().addSink([this](const LogLine& l) {
      const std::string tag = "Gaze button fired: ";
      if (l.level == LogLevel::Debug && l.text.rfind(tag, 0) == 0)
        fires.push_back({engine().time().unscaledTime, engine().scene().name(), l.text.substr(tag.size())});
      if (l.level == LogLevel::Error) errors.push_back(l.text);
    });
    e.inputSource = [this](Input& input) { input.setHeadRotation(head_); };
    e.onSceneChanged = [this](const Scene& s) { changes.push_back({engine().time().unscaledTime, s.name(), {}}); };
    startFirstScene(e, scene);
  }
  Engine& engine() { return *setup_.engine; }

  // The paths of the scene's gaze buttons, shown or not.
  std::vector<std::string> buttons() {
    std::vector<std::string> paths;
    engine().scene().forEach([&](GameObject& o) {
      if (GazeButton::on(o, GazeKind::Headset) || GazeButton::on(o, GazeKind::Plain)) paths.push_back(o.path());
    });
    return paths;
  }
  // Runs until `done` holds or `seconds` have passed; whether it held.
  template <class F> bool runUntil(double seconds, F done) {
    const double end = engine().time().unscaledTime + seconds;
    while (engine().time().unscaledTime < end && !engine().quitRequested()) {
      if (done()) return true;
      engine().runFrame(kDt);
    }
    return done();
  }
  GameObject* find(const std::string& path) { return engine().scene().find(path); }
  void aimAt(const GameObject& o) { head_ = headRotationToward(engine(), o.transform().position()); }

  std::vector<Fire> fires, changes;
  std::vector<std::string> errors;

 private:
  GameSetup setup_;
  Quat head_{1, 0, 0, 0};
};

struct MenuCase {
  const char* name;
  const char* scene;
  bool firstStart;
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class HoldStill : public ::testing::TestWithParam<MenuCase> {};

TEST_P(HoldStill, NoButtonFiresWhileTheHeadRestsAfterAChoice) {
  const MenuCase& c = GetParam();
  const std::vector<std::string> buttons = StillHead(c.scene, c.firstStart).buttons();
  ASSERT_FALSE(buttons.empty());
  for (const std::string& path : buttons) {
    SCOPED_TRACE(std::string(c.scene) + ": " + path);
    StillHead play(c.scene, c.firstStart);
    // Arriving looks straight ahead for a while; a button may be offered late (the splash's skip).
    play.runUntil(3, [] { return false; });
    ASSERT_TRUE(play.runUntil(12, [&] {
      GameObject* b = play.find(path);
      return b && b->activeInHierarchy();
    }));
    ASSERT_TRUE(play.fires.empty()) << "fired before any look: " << play.fires.front().button;
    play.aimAt(*play.find(path));
    ASSERT_TRUE(play.runUntil(6, [&] { return !play.fires.empty(); })) << "the button never fired";
    EXPECT_EQ(play.fires.front().button, path);
    const double fired = play.fires.front().time;
    const size_t changesBefore = play.changes.size();
    // Still: 10 s after the choice, and 10 s into each scene it leads to within 40 s.
    play.runUntil(40, [&] {
      double until = fired + 10;
      for (size_t i = changesBefore; i < play.changes.size(); ++i) until = std::max(until, play.changes[i].time + 10);
      return play.engine().time().unscaledTime >= until;
    });
    for (size_t i = 1; i < play.fires.size(); ++i)
      ADD_FAILURE() << "after " << path << ", " << play.fires[i].button << " fired by itself in " << play.fires[i].scene << " at "
                    << play.fires[i].time - fired << " s";
    EXPECT_THAT(play.errors, ::testing::IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Menus, HoldStill,
                         ::testing::Values(MenuCase{"SplashToTheTutorial", "splash", true}, MenuCase{"SplashToTheMainMenu", "splash", false},
                                           MenuCase{"Tutorial", "tutorial", true}, MenuCase{"MainMenu", "02_Beach_MainMenu", false},
                                           MenuCase{"Chapters", "chapitres", false}, MenuCase{"Filters", "filters", false},
                                           MenuCase{"Gameplay", "gameplay", false}),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace somnia
