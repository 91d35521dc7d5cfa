/*
 * Runs the scene loaders against a catalogue of empty scenes and checks when they load, which
 * scene they ask for and what they store. The fixture starts in the scene start; carrier attaches
 * a loader by its registered name, framesUntilLoad steps the engine until the scene object is
 * replaced, and store gives access to the settings a loader wrote. The last tests check the
 * engine's own rules for immediate and background loads, on which the frame counts above them
 * depend.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "platform/core/registry.h"
#include "platform/store/settings_store.h"
#include "progress/settings_keys.h"
#include "scene_flow/scene_loaders.h"
#include "support/empty_scenes.h"
#include "support/engine_test.h"
#include "support/test_areas.h"

namespace somnia {
namespace {

using testing::EmptyScenes;
using testing::EngineTest;

// Some tests address entries by position (6, 11 and 19), so inserting or reordering names here
// means changing those indices too.
const char* kCatalogue[] = {"splash", "tutorial", "02_Beach_MainMenu", "chapitres", "filters", "gameplay",
                            "Loading_03_intro", "03_Scene_Intro", "03_1_Alice", "Loading_04_course_poursuite",
                            "Loading_04_course_poursuite_alice", "04_Course_Poursuite", "Loading_05_1_Prison",
                            "05_1_Aeration_Prison", "Loading_05_aeration", "05_Aeration_Prison", "Loading_06_ascenseur",
                            "06_Ascenseur", "Loading_07_egout", "07_Egout", "08_reveil_fin", "start"};

class LoaderTest : public EngineTest {
 protected:
  // The build list and the scene source must be in place before startScene can find start. The
  // counter is zeroed last, so that a build made for start itself does not show up in a test's
  // count.
  LoaderTest() {
    BuildList list;
    for (const char* name : kCatalogue) list.scenes.push_back({name, "", {}});
    // Entries 11 and 19 are 04_Course_Poursuite and 07_Egout; the aliases let loaders that ask for
    // the lower-case spelling find them.
    list.scenes[11].aliases = {"04_course_poursuite"};
    list.scenes[19].aliases = {"07_egout"};
    engine.setBuildList(list);
    engine.setSceneSource(std::make_unique<EmptyScenes>(3, &builds));
    engine.startScene("start");
    builds = 0;
  }
  GameObject& carrier(const std::string& loader, const std::string& name = "Loader") {
    GameObject& o = engine.scene().createObject(name);
    o.addComponent(loader);
    return o;
  }
  // Runs frames of `dt` until the scene changes; returns the frames it took, or -1.
  int framesUntilLoad(float dt = 0.25f, int limit = 400) {
    const Scene* before = &engine.scene();
    for (int i = 1; i <= limit; ++i) {
      engine.runFrame(dt);
      if (&engine.scene() != before) return i;
    }
    return -1;
  }
  SettingsStore& store() { return engine.settings(); }
  int builds = 0;
};

struct TimedCase {
  const char* loader;
  float wait;
  const char* target;
};

TEST_F(LoaderTest, EveryTimedLoaderLoadsItsTargetInTheFirstFrameStrictlyPastItsWait) {
  const TimedCase cases[] = {
      {"load_level_tutorial2", 1, "02_Beach_MainMenu"}, {"LOADING_03_ACTIVE", 30, "Loading_03_intro"},
      {"LOADING_03_INTRO", 1, "03_Scene_Intro"}, {"LOADING_TIMER_03_ALICE", 4.5f, "03_1_Alice"},
      {"LOADING_03_1_GAMEOVER", 1, "Loading_04_course_poursuite"}, {"LOADING_TIMER_04_POURSUITE", 5, "04_Course_Poursuite"},
      {"LOADING_TIMER_04_GAMEOVER", 2, "Loading_04_course_poursuite"},
      {"LOADING_04_GAMEOVER", 1, "Loading_04_course_poursuite_alice"},
      {"LOADING_TIMER_04_ALICE", 1, "Loading_04_course_poursuite_alice"},
      {"LOADING_TIMER_04_POURSUITE_ALICE", 3, "04_Course_Poursuite"}, {"LOADING_05_1_PRISON", 1, "Loading_05_1_Prison"},
      {"TIMER_LOADING_05_1_PRISON", 5, "05_1_Aeration_Prison"}, {"LOADING_05_GAMEOVER", 3, "Loading_05_aeration"},
      {"LOADING_05_AERATION", 5, "05_Aeration_Prison"}, {"LOADING_06_GAMEOVER", 1.3f, "Loading_06_ascenseur"},
      {"LOADING_06_ASCENSEUR", 5, "06_Ascenseur"}, {"LOADING_07_EGOUT", 70, "Loading_07_egout"},
      {"LOADING_07_GAMEOVER", 4, "Loading_07_egout"}, {"LOADING_GEAR", 68, "07_Egout"},
      {"LOADING_07_EGOUT_ACTIVE", 5, "07_Egout"}, {"LOADING_TIMER_07_EGOUT", 10, "07_Egout"},
      {"LOADING_08_REVEIL", 1, "08_reveil_fin"}, {"LOADING_BACK_MAINMENU", 3, "02_Beach_MainMenu"},
      {"LOADING_CHAPITRE", 0, "chapitres"}, {"LOADING_FILTER", 0, "filters"}, {"LOADING_GAMEPLAY", 0, "gameplay"},
  };
  for (const auto& c : cases) {
    // The previous case has left the engine in its target scene, so each case goes back to start
    // first.
    engine.startScene("start");
    carrier(c.loader);
    // A wait that is a whole number of frames reaches exactly zero first, which is not yet below zero.
    int expected = static_cast<int>(std::floor(c.wait / 0.25f + 1e-4f)) + 1;
    EXPECT_EQ(framesUntilLoad(), expected) << c.loader;
    EXPECT_EQ(engine.scene().name(), c.target) << c.loader;
  }
}

TEST_F(LoaderTest, SplashChoosesTheTutorialUnlessItWasCompleted) {
  // Only a stored 1 counts as completed; a missing value and any other number tried here lead to
  // the tutorial.
  const std::pair<std::optional<int>, const char*> cases[] = {
      {std::nullopt, "tutorial"}, {0, "tutorial"}, {2, "tutorial"}, {-1, "tutorial"}, {1, "02_Beach_MainMenu"}};
  for (auto [value, target] : cases) {
    // A fresh store for each case makes the nullopt case really have no value, instead of the one
    // the case before it wrote.
    engine.setSettings(SettingsStore::openInMemory());
    if (value) store().setInt(keys::tutorial, *value);
    engine.startScene("start");
    carrier("LOADING_SPLASHSCREEN");
    EXPECT_EQ(framesUntilLoad(), 25);  // 6 s in quarter-second frames, then one more
    EXPECT_EQ(engine.scene().name(), std::string(target));
  }
}

TEST_F(LoaderTest, TutorialLoaderMarksTheTutorialDoneAfterRequestingItsLoad) {
  carrier("load_level_tutorial2");
  framesUntilLoad();
  EXPECT_EQ(store().getInt(keys::tutorial), 1);
}

TEST_F(LoaderTest, NewRunZeroesOnlyTheRunTime) {
  store().setFloat(keys::totaltime, 99);
  store().setFloat(keys::totaltimeChap[2], 42);
  store().save();
  carrier("LOADING_03_ACTIVE");
  framesUntilLoad();
  // The fallback of -1 tells a stored zero from a key that is not there.
  EXPECT_EQ(store().getFloat(keys::totaltime, -1), 0.0f);
  EXPECT_EQ(store().getFloat(keys::totaltimeChap[2], -1), 42.0f);
}

TEST_F(LoaderTest, WithoutALatchTheActionRepeatsWhileTheSceneStays) {
  // A target the build lacks: the load fails every frame, and the store writes repeat with it.
  BuildList list = engine.buildList();
  // Aliases are part of the entries, so they move along with them when the later ones shift down.
  list.scenes.erase(list.scenes.begin() + 6);  // Loading_03_intro
  engine.setBuildList(list);
  carrier("LOADING_03_ACTIVE");
  engine.runFrame(0.25f);
  // With the frame above this makes 121 frames, or 30.25 s, so the 30 s wait has just run out and
  // the first load has failed. The frame after the store is set to 5 must then fail again and
  // write the zero again.
  for (int i = 0; i < 120; ++i) engine.runFrame(0.25f);
  store().setFloat(keys::totaltime, 5);
  engine.runFrame(0.25f);
  EXPECT_EQ(store().getFloat(keys::totaltime, -1), 0.0f);
  EXPECT_GE(capture.count("Scene 'Loading_03_intro' couldn't be loaded"), 2u);
}

TEST_F(LoaderTest, TheWaitPausesWhileTheObjectIsInactive) {
  GameObject& o = carrier("LOADING_TIMER_04_POURSUITE");  // 5 s
  for (int i = 0; i < 10; ++i) engine.runFrame(0.25f);      // 2.5 s
  o.setActive(false);
  // Ten seconds pass here, four times what is left of the wait, so a loader that kept counting
  // would have switched.
  for (int i = 0; i < 40; ++i) engine.runFrame(0.25f);
  EXPECT_EQ(engine.scene().name(), "start");
  o.setActive(true);
  EXPECT_EQ(framesUntilLoad(), 11);  // the remaining 2.5 s, then one more frame
}

TEST_F(LoaderTest, ZeroWaitLoadersNeverLoadAtTimeScaleZero) {
  carrier("LOADING_CHAPITRE");
  // With a scaled delta of 0 the wait stays at exactly 0, which is not below it. At scale 1 the
  // first frame takes it to -0.25 and the load follows.
  engine.setTimeScale(0);
  EXPECT_EQ(framesUntilLoad(0.25f, 50), -1);
  engine.setTimeScale(1);
  EXPECT_EQ(framesUntilLoad(), 1);
}

TEST_F(LoaderTest, EveryActiveActionStartsAnotherBackgroundLoad) {
  GameObject& o = carrier("LOADING_04_POURSUITE");
  o.send("active_action");
  o.send("active_action");
  // Checked before a frame runs, so both builds were begun inside the two sends; the second
  // message does not join the first load.
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(framesUntilLoad(), 3);  // prepared over three frames, then switched
  EXPECT_EQ(engine.scene().name(), "Loading_04_course_poursuite");
}

TEST_F(LoaderTest, MessageLoadersLoadTheirSceneAndMayDestroyThemselves) {
  GameObject& velk = carrier("load_level_velk");
  auto* loader = static_cast<MessageSceneLoader*>(velk.getComponent("load_level_velk"));
  loader->destroyMeAfterwards = true;
  ObjectRef ref(velk);
  velk.send("active_action");
  EXPECT_EQ(framesUntilLoad(), 1);
  EXPECT_EQ(engine.scene().name(), "04_Course_Poursuite");  // the lower-case default name is an alias
  EXPECT_FALSE(ref);
  // This loader leaves the tutorial setting alone, whereas load_level_tutorial below sets it to 1.
  EXPECT_EQ(store().getInt(keys::tutorial), 0);

  GameObject& tut = carrier("load_level_tutorial");
  static_cast<MessageSceneLoader*>(tut.getComponent("load_level_tutorial"))->sceneFileName = "02_Beach_MainMenu";
  tut.send("active_action");
  EXPECT_EQ(store().getInt(keys::tutorial), 1);  // written and saved before the load
  EXPECT_EQ(framesUntilLoad(), 1);
  EXPECT_EQ(engine.scene().name(), "02_Beach_MainMenu");
}

TEST_F(LoaderTest, ActorNameLoadersNeedTheirOwnObjectsExactName) {
  // The first pair spells out its type so that the element type of the braced list can be deduced;
  // the second then converts to it.
  for (auto [type, message] : {std::pair{"LoadLevel", "start"}, {"LoadLevelVelk", "active_action"}}) {
    engine.startScene("start");
    GameObject& o = carrier(type, "Door");
    static_cast<ActorNameLoader*>(o.getComponent(type))->levelName = "filters";
    // No argument, the wrong case, a longer name and a number must each be ignored; only the exact
    // name Door, sent afterwards, loads the scene.
    for (MessageArg arg : {MessageArg(), MessageArg("door"), MessageArg("Door2"), MessageArg(3)}) {
      o.send(message, arg);
      engine.runFrame(0.25f);
      EXPECT_EQ(engine.scene().name(), "start") << type << " " << arg.describe();
    }
    o.send(message, "Door");
    EXPECT_EQ(framesUntilLoad(), 1) << type;
    EXPECT_EQ(engine.scene().name(), "filters");
  }
}

// --- engine scene semantics that the loaders rely on ---

class Requester : public Component {
 public:
  int updates = 0;
  void update() override {
    // The request is made in the first update only, so a later frame cannot start the load again.
    if (++updates == 1) engine().loadScene("filters");
  }
  static void describe(TypeBuilder<Requester>&) {}
};

class Counter : public Component {
 public:
  int updates = 0;
  void update() override { ++updates; }
  static void describe(TypeBuilder<Counter>&) {}
};

TEST_F(LoaderTest, AnImmediateLoadTakesEffectAtTheEndOfTheFrame) {
  engine.scene().createObject("A").addComponent<Requester>();
  auto& later = engine.scene().createObject("B").addComponent<Counter>();
  // A Ref turns false once its component is gone, so it can be tested after the switch, when the
  // plain reference later must no longer be used.
  Ref<Counter> ref(later);
  engine.runFrame(0.25f);
  EXPECT_EQ(engine.scene().name(), "filters");
  EXPECT_FALSE(ref);  // the old scene's components are gone with it
}

TEST_F(LoaderTest, BackgroundLoadHoldsAtNinetyPercentUntilReleased) {
  auto load = engine.loadSceneAsync("gameplay");
  // Cleared before the first frame runs, so the load has no chance to activate. Ten frames are
  // more than the three the source needs, which shows that the flag is what holds it back.
  load->allowSceneActivation = false;
  for (int i = 0; i < 10; ++i) engine.runFrame(0.25f);
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(engine.scene().name(), "start");
  load->allowSceneActivation = true;
  engine.runFrame(0.25f);
  EXPECT_TRUE(load->isDone());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(engine.scene().name(), "gameplay");
}

}  // namespace
}  // namespace somnia

namespace somnia::testing {
// Defined in somnia::testing, outside the unnamed namespace, so that another translation unit can
// link to it.
void registerSceneLoadersTestComponents(ComponentRegistry& registry) {
  addTestComponent<Requester>(registry, "Requester");
  addTestComponent<Counter>(registry, "Counter");
}
}  // namespace somnia::testing
