/*
 * Sends the menu components the messages they handle and checks which scene, link or quit request
 * follows. A typical test starts a scene from text, runs a frame so that its components start,
 * sends an operation to an object found by name and then runs physics steps until the scene
 * changes. Steps are counted from countdown lines in the captured log, so a test that measures
 * twice clears the capture in between. The later tests cover menu entries that depend on stored
 * integers, which carry over from one started scene to the next.
 */
#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "support/menu_test.h"
#include "progress/settings_keys.h"
#include "scene_flow/level_manager.h"

namespace somnia {
namespace {

using ::testing::ElementsAre;

// countdownLines filters on this text and strips it, so it must match what the manager logs
// exactly, the final space included.
constexpr const char* kCountdownLine = "Time Until Level Is Loaded: ";

// A main menu: the manager, and the menu it hides nested under a canvas.
std::string menuScene(float wait = 2) {
  // The first literal stops in the middle of the levelLoadWaitTime line and to_string completes
  // it, with 2.000000 for the default wait.
  return R"(
objects:
  - name: LevelManager
    components:
      - type: QRV_LevelManager
        levelLoadWaitTime: )" +
         std::to_string(wait) + R"(
  - name: Canvas
    children:
      - name: loadlevelMenu
)";
}

class LevelManagerTest : public testing::MenuTest {
 protected:
  // Each test begins with the default menu; one that needs another scene or another wait calls
  // start again.
  void SetUp() override { start(menuScene()); }
  QRV_LevelManager& manager() { return component<QRV_LevelManager>("LevelManager", "QRV_LevelManager"); }
  GameObject& managerObject() { return find("LevelManager"); }
  std::vector<std::string> countdownLines() const {
    std::vector<std::string> out;
    // rfind with position 0 can match only at the very start, so lines that merely contain the
    // text are left out.
    for (const std::string& t : capture.texts(LogLevel::Info))
      if (t.rfind(kCountdownLine, 0) == 0) out.push_back(t.substr(std::string(kCountdownLine).size()));
    return out;
  }
  // Runs physics steps, one per frame, until the scene changes; returns the steps it took, or nullopt.
  std::optional<int> stepsUntilLoad(int limit = 400) {
    // The address identifies the scene, so a change is noticed without knowing the new scene's
    // name.
    const Scene* before = &engine.scene();
    for (int i = 1; i <= limit; ++i) {
      engine.runFrame(engine.time().fixedDeltaTime);
      // The result is the number of countdown lines in the capture, not i, so it includes steps
      // run before this call unless the capture was cleared.
      if (&engine.scene() != before) return static_cast<int>(countdownLines().size());
    }
    return std::nullopt;
  }
};

TEST_F(LevelManagerTest, LogsTheSceneNameWhenItStarts) {
  frames(1);
  EXPECT_THAT(capture.texts(LogLevel::Info), ElementsAre("menu"));
}

struct LoadCase {
  const char* operation;
  float wait;
  int steps;  // physics steps from the choice to the load
  const char* scene;
};

TEST_F(LevelManagerTest, LoadOperationsLoadTheirBuildIndexAfterTheDelay) {
  // A wait of 0 still takes one step, because the step is subtracted before the remainder is
  // tested: 0 becomes -0.02 and the load follows.
  const LoadCase cases[] = {
      // 2 s less 100 steps of 0.02 leaves a small positive remainder in single precision.
      {"loadLevel3", 2, 101, "chapitres"},
      {"loadMain", 2, 101, "splash"},
      {"loadLevel1", 0.5f, 25, "tutorial"},  // here the remainder after 25 steps is already below zero
      {"loadLevel17", 2, 101, "06_Ascenseur"},
      {"loadLevel9", 0, 1, "Loading_04_course_poursuite"},
  };
  for (const LoadCase& c : cases) {
    start(menuScene(c.wait));
    // stepsUntilLoad counts the lines in the capture, so each case has to begin with an empty one.
    capture.clear();
    frames(1);
    managerObject().send(c.operation, {}, Receiver::Required);
    EXPECT_FALSE(find("loadlevelMenu").activeSelf()) << c.operation;
    EXPECT_EQ(stepsUntilLoad(), c.steps) << c.operation;
    EXPECT_EQ(engine.scene().name(), c.scene) << c.operation;
  }
}

TEST_F(LevelManagerTest, CountdownLogsEachStepInTheShortestRoundTripText) {
  frames(1);
  managerObject().send("loadLevel4");
  ASSERT_EQ(stepsUntilLoad(), 101);
  std::vector<std::string> lines = countdownLines();
  EXPECT_EQ(lines[0], "1.98");
  EXPECT_EQ(lines[1], "1.96");
  // Repeats the countdown in single precision, rounding at each step as the manager does.
  // Computing 2 - n * 0.02 in one go need not give the same floats, and the comparison is exact.
  float expected = 2;
  for (const std::string& line : lines) {
    expected -= 0.02f;
    EXPECT_EQ(std::stof(line), expected) << line;  // reads back as the very float
  }
  EXPECT_EQ(lines[99], "1.3411045e-06");  // the small remainder, in exponent form
  // The last of the 101 lines is the first one below zero, and that step brings the load.
  EXPECT_LT(std::stof(lines[100]), 0.0f);
  EXPECT_EQ(engine.scene().name(), "filters");
}

TEST_F(LevelManagerTest, ASecondChoiceReplacesTheIndexWithoutRestartingTheDelay) {
  frames(1);
  managerObject().send("loadLevel3");
  for (int i = 0; i < 50; ++i) engine.runFrame(0.02f);
  int stepsSoFar = static_cast<int>(countdownLines().size());
  managerObject().send("loadLevel5");
  EXPECT_TRUE(manager().countingDown());
  EXPECT_EQ(manager().pendingIndex(), 5);
  // The 101 lines include those from the 50 frames before the second choice, so the delay ran on
  // from where it stood. Starting it over would have given about 151.
  EXPECT_EQ(stepsUntilLoad(), 101) << "after " << stepsSoFar << " steps of the first delay";
  EXPECT_EQ(engine.scene().name(), "gameplay");
}

TEST_F(LevelManagerTest, AnIndexTheBuildLacksLeavesTheManagerIdleAndReadyAgain) {
  BuildList shortList = engine.buildList();
  // Indexes 0 to 2 remain, so 12 has no scene while loadLevel2 further down still has one.
  shortList.scenes.resize(3);
  engine.setBuildList(shortList);
  frames(1);
  managerObject().send("loadLevel12");
  // The limit of 150 is more than the 101 steps of the delay, so the failed load falls within it.
  // The line count checked below shows that the countdown then stopped and did not begin again.
  EXPECT_EQ(stepsUntilLoad(150), std::nullopt);
  EXPECT_TRUE(capture.contains("Scene with build index 12 couldn't be loaded because it is not in the build list"));
  EXPECT_EQ(countdownLines().size(), 101u);
  EXPECT_FALSE(manager().countingDown());
  EXPECT_EQ(manager().remaining(), 2.0f);

  capture.clear();
  managerObject().send("loadLevel2");
  EXPECT_EQ(stepsUntilLoad(), 101);  // the whole delay again
  EXPECT_EQ(engine.scene().name(), "02_Beach_MainMenu");
}

TEST_F(LevelManagerTest, TheDelayCountsPhysicsStepsSoItHoldsAtTimeScaleZero) {
  frames(1);
  managerObject().send("loadLevel3");
  engine.setTimeScale(0);
  // At scale 0 frames go by without a physics step, so nothing is counted down or logged.
  frames(300);
  EXPECT_TRUE(countdownLines().empty());
  EXPECT_EQ(engine.scene().name(), "menu");
  engine.setTimeScale(0.5f);  // two frames of 0.02 s per step
  const Scene* before = &engine.scene();
  int framesTaken = 0;
  // The cap ends the loop if the load never comes.
  while (&engine.scene() == before && framesTaken < 400) {
    engine.runFrame(0.02f);
    ++framesTaken;
  }
  EXPECT_EQ(countdownLines().size(), 101u);
  // 101 steps at two frames each make 202. One frame either way is allowed for where the first
  // step falls after the scale changes.
  EXPECT_NEAR(framesTaken, 202, 1);
}

TEST_F(LevelManagerTest, WithoutAMenuTheOperationsGoOn) {
  find("Canvas").setActive(false);  // an inactive menu is not found either
  frames(1);
  managerObject().send("loadLevel6");
  EXPECT_EQ(stepsUntilLoad(), 101);
  EXPECT_EQ(engine.scene().name(), "Loading_03_intro");
}

struct LinkCase {
  const char* operation;
  const char* setting;
};

TEST_F(LevelManagerTest, LinkOperationsHideTheMenuAndOpenTheBuildsLinkAtOnce) {
  const LinkCase cases[] = {{"loadURL", "link1"},
                            {"loadURL2", "link2"},
                            {"loadURL3", "link3"},
                            {"loadURLDonate", "link4"},
                            {"loadURLfree", "link5"}};
  for (const LinkCase& c : cases) {
    start(menuScene());
    frames(1);
    engine.openedURLs.clear();
    // The expected address is read from the build, so the test needs no copy of it. An empty one
    // is ruled out first, or a missing setting could pass for a link.
    std::string address = engine.buildList().setting(c.setting);
    ASSERT_FALSE(address.empty()) << "the build has no " << c.setting;
    managerObject().send(c.operation, {}, Receiver::Required);
    EXPECT_THAT(engine.openedURLs, ElementsAre(address)) << c.operation;
    EXPECT_FALSE(find("loadlevelMenu").activeSelf()) << c.operation;
    EXPECT_FALSE(manager().countingDown()) << c.operation;
    // Running on shows that no delayed load follows the link and that the menu does not come back.
    frames(200);
    EXPECT_EQ(engine.scene().name(), "menu") << c.operation;
    EXPECT_FALSE(find("loadlevelMenu").activeSelf()) << c.operation;
  }
}

TEST_F(LevelManagerTest, ALinkTheBuildLacksIsReportedAndNothingOpens) {
  BuildList list = engine.buildList();
  list.settings.erase("link4");
  engine.setBuildList(list);
  frames(1);
  managerObject().send("loadURLDonate");
  EXPECT_TRUE(engine.openedURLs.empty());
  EXPECT_THAT(capture.texts(LogLevel::Error), ElementsAre("The build has no address for the outward link \"link4\""));
  // The menu is hidden even though the link turned out to be missing.
  EXPECT_FALSE(find("loadlevelMenu").activeSelf());
}

TEST_F(LevelManagerTest, QuitOnlyForItsOwnObjectsExactName) {
  start(R"(
objects:
  - name: QuitButton
    components:
      - type: Quit
)");
  frames(1);
  GameObject& button = find("QuitButton");
  // No argument, a different case, a trailing space, the component's type name and a number must
  // all be refused. They come before the accepted name because that call sets the flag checked
  // here.
  for (MessageArg arg : {MessageArg(), MessageArg("quitbutton"), MessageArg("QuitButton "), MessageArg("Quit"),
                         MessageArg(1)}) {
    button.send("Execute", arg);
    EXPECT_FALSE(engine.quitRequested()) << arg.describe();
  }
  button.send("Execute", "QuitButton");
  EXPECT_TRUE(engine.quitRequested());
}

// --- menu entries unlocked by lasting flags ---

const char* kChapterMenu = R"(
objects:
  - name: Chapter3Button
    active: false
  - name: Chapter4Button
  - name: Entries
    components:
      - type: DisplayLevelMenu
        LevelObject: {path: Chapter3Button}
        Level: level3
      - type: DisplayLevelMenu
        LevelObject: {path: Chapter4Button}
        Level: level4
)";

TEST_F(LevelManagerTest, LevelEntriesShowOnlyWhenTheirKeyReadsOne) {
  // The case without a value has to come first: the store keeps its values through start, so after
  // any other case level3 would already be set.
  const std::pair<std::optional<int>, bool> cases[] = {{std::nullopt, false}, {0, false}, {2, false}, {-1, false}, {1, true}};
  for (auto [value, shown] : cases) {
    store().setInt("level4", 0);
    if (value) store().setInt("level3", *value);
    start(kChapterMenu);
    frames(1);
    // Chapter3Button starts inactive and Chapter4Button active, so the two checks cover showing an
    // entry as well as hiding one. In a failure message -99 means that nothing was stored.
    EXPECT_EQ(find("Chapter3Button").activeSelf(), shown) << (value ? *value : -99);
    EXPECT_FALSE(find("Chapter4Button").activeSelf());
  }
}

TEST_F(LevelManagerTest, ReachingALevelUnlocksItsEntryInLaterStarts) {
  start(kChapterMenu);
  frames(1);
  EXPECT_FALSE(find("Chapter3Button").activeSelf());  // a fresh installation

  // Running one frame of this scene is enough: DisplayLevel stores 1 under the key in LevelName,
  // the same key the menu entry names in Level.
  start(R"(
objects:
  - name: Marker
    components:
      - type: DisplayLevel
        LevelName: level3
)",
        "05_Aeration_Prison");
  frames(1);
  EXPECT_EQ(savedInt("level3"), 1);

  start(kChapterMenu);
  frames(1);
  EXPECT_TRUE(find("Chapter3Button").activeSelf());
  EXPECT_FALSE(find("Chapter4Button").activeSelf());
}

TEST_F(LevelManagerTest, FilterMenuShowsOnceTheGameWasFinished) {
  const char* mainMenu = R"(
objects:
  - name: FilterEntry
  - name: Entries
    components:
      - type: DisplayFilterMenu
        FilterMenu: {path: FilterEntry}
)";
  start(mainMenu);
  frames(1);
  // The entry starts out active, so with no flag stored the component itself must have hidden it.
  EXPECT_FALSE(find("FilterEntry").activeSelf());

  start("objects:\n  - name: End\n    components:\n      - type: ValideEndGame\n", "08_reveil_fin");
  frames(1);
  EXPECT_EQ(savedInt(keys::EndGame), 1);

  start(mainMenu);
  // Hiding it by hand before the first frame means that finding it active afterwards proves the
  // component shows it and doesn't just leave it alone.
  find("FilterEntry").setActive(false);
  frames(1);
  EXPECT_TRUE(find("FilterEntry").activeSelf());
}

TEST_F(LevelManagerTest, EntriesWithoutTheirObjectReportTheMissingReference) {
  // The filter entry gets its flag, but level3 is not set. Both still report, as hiding an entry
  // needs the object just as showing it does.
  store().setInt(keys::EndGame, 1);
  start(R"(
objects:
  - name: Entries
    components:
      - type: DisplayLevelMenu
        Level: level3
      - type: DisplayFilterMenu
)");
  // Two frames run but each component reports once, so the failure in start is not repeated on the
  // next frame.
  frames(2);
  EXPECT_THAT(capture.texts(LogLevel::Error),
              ElementsAre("Missing reference in DisplayLevelMenu.start of \"Entries\": a GameObject reference is missing or destroyed",
                          "Missing reference in DisplayFilterMenu.start of \"Entries\": a GameObject reference is missing or destroyed"));
}

}  // namespace
}  // namespace somnia
