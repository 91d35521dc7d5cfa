/*
 * Checks the class-wide counters and the components that raise, show or act on them. Activators
 * count when their object becomes active; verdict components turn a count into text and reward
 * objects; target managers show or hide an object when their counter reaches EndCounter. The
 * counters belong to the classes and not to a scene, so they live on from one start() to the next
 * and every test sets the ones it depends on. The last test starts the game twice to show that a
 * new process begins at 0.
 */
#include <set>

#include "platform/physics/components/collider.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/ui/graphics.h"
#include "progress/counters.h"
#include "progress/progress_fixture.h"

namespace somnia {
namespace {

using ::testing::ElementsAreArray;

// The reward objects start inactive; `Verdict` carries the manager under test and its text.
const char* kVerdictScene = R"(
objects:
  - {name: Reward, active: false}
  - {name: Good, active: false}
  - {name: Bad, active: false}
  - name: Verdict
    components:
      - {type: TextMesh, text: "before"}
      - type: MANAGER
        ActivateObject: {path: Reward}
        ActivateObjectGood: {path: Good}
)";

class CountersTest : public testing::ProgressTest {
 protected:
  void startVerdict(const std::string& manager) {
    std::string yaml = kVerdictScene;
    // 7 is the length of "MANAGER". The placeholder must stay the first such word in the scene
    // text, since find() stops at the first match.
    yaml.replace(yaml.find("MANAGER"), 7, manager);
    // The scene text ends inside the manager's own fields, so a line with the same eight spaces
    // becomes one more field of it.
    if (manager == "GameOverManager2") yaml += "        ActivateObjectBad: {path: Bad}\n";
    // Cuts off everything from the first reward field on, which leaves this class with its type
    // alone.
    if (manager == "PosterPreCount") yaml.resize(yaml.find("        ActivateObject:"));
    start(yaml, "verdict");
  }
  // A sorted set, so the comparison with the expected rewards does not depend on the order of the
  // names.
  std::set<std::string> activeRewards() {
    std::set<std::string> on;
    for (const char* name : {"Reward", "Good", "Bad"})
      if (active(name)) on.insert(name);
    return on;
  }
};

// The text "before" together with no rewards means that the count matched no row and nothing was
// touched.
struct VerdictCase {
  float count;
  const char* text;
  std::set<std::string> rewards;
};

TEST_F(CountersTest, TheDeathVerdictTakesTheFirstMatchingRow) {
  // The rows sit on both sides of each change: 5 and 6 for the reward, 14 and 15 for the closing
  // text. Counts are floats, so 2.5 falls between the rows for 2 and 3 and matches neither.
  const VerdictCase cases[] = {
      {0, "Nice ! You're dead 0 time", {"Reward", "Good"}},
      {1, "Nice ! You're dead 1 time", {"Good"}},
      {2, "Not bad, You're dead 2 times", {"Good"}},
      {5, "Not bad, You're dead 5 times", {"Good"}},
      {6, "Bad, You're dead 6 times", {"Bad"}},
      {8, "OMG ! You're dead 8 times", {"Bad"}},
      {14, "OMG ! You're dead 14 times", {"Bad"}},
      {15, "OMG ! You're dead more than 15 times !", {"Bad"}},
      {40, "OMG ! You're dead more than 15 times !", {"Bad"}},
      {2.5f, "before", {}},  // no row: nothing happens
      {-1, "before", {}},
  };
  for (const VerdictCase& c : cases) {
    // Set before the scene starts, so that the first frame already sees the count; a later change
    // would leave earlier rewards switched on.
    classCounter("GameOverManager2") = c.count;
    startVerdict("GameOverManager2");
    frames(2);
    EXPECT_EQ(text("Verdict"), c.text) << c.count;
    EXPECT_EQ(activeRewards(), c.rewards) << c.count;
  }
}

TEST_F(CountersTest, ThePosterVerdictAndProgressFollowTheirTables) {
  // Here 2 and 4 give Good, 5 gives only Reward, 6 and 8 give text alone, and 9 is past the table.
  const VerdictCase verdicts[] = {
      {0, "Bad, You found 0/5 poster", {}},
      {1, "Bad, You found 1/5 poster", {}},
      {2, "Not Bad, You found 2/5 poster", {"Good"}},
      {4, "Not Bad, You found 4/5 poster", {"Good"}},
      {5, "Excellent ! You found all 5 poster", {"Reward"}},
      {6, "You found 6 poster", {}},
      {8, "You found 8 poster", {}},
      {9, "before", {}},
  };
  for (const VerdictCase& c : verdicts) {
    classCounter("PosterManager") = c.count;
    startVerdict("PosterManager");
    frames(1);
    EXPECT_EQ(text("Verdict"), c.text) << c.count;
    EXPECT_EQ(activeRewards(), c.rewards) << c.count;
  }
  const std::pair<float, const char*> progress[] = {{0, "0/5"}, {3, "3/5"}, {5, "5/5"}, {6, "6"}, {8, "8"}, {9, "before"}};
  for (auto [count, expected] : progress) {
    classCounter("PosterPreCount") = count;
    // This class shows text only, so no rewards are checked.
    startVerdict("PosterPreCount");
    frames(1);
    EXPECT_EQ(text("Verdict"), expected) << count;
  }
}

TEST_F(CountersTest, VerdictsKeepWhatTheyShowedWhenTheCountMovesOn) {
  classCounter("GameOverManager2") = 5;
  startVerdict("GameOverManager2");
  frames(1);
  classCounter("GameOverManager2") = 6;
  frames(1);
  // Good came from the count of 5 and Bad from 6: a new row switches its own rewards on but none
  // of the earlier ones off.
  EXPECT_EQ(activeRewards(), (std::set<std::string>{"Good", "Bad"}));
  EXPECT_EQ(text("Verdict"), "Bad, You're dead 6 times");

  classCounter("PosterManager") = 8;
  classCounter("PosterPreCount") = 8;
  start(R"(
objects:
  - name: Verdict
    components: [{type: TextMesh}, {type: PosterManager}]
  - name: Progress
    components: [{type: TextMesh}, {type: PosterPreCount}]
)");
  frames(1);
  // 9 matches no row in either table, so both texts stay as the count of 8 left them.
  classCounter("PosterManager") = 9;
  classCounter("PosterPreCount") = 9;
  frames(1);
  EXPECT_EQ(text("Verdict"), "You found 8 poster");
  EXPECT_EQ(text("Progress"), "8");
}

TEST_F(CountersTest, AVerdictWithoutTextOrRewardFailsInTheFrameAndTriesAgain) {
  // A count of 0 needs the text and both rewards, so it passes through each step that can fail.
  classCounter("GameOverManager2") = 0;
  start(R"(
objects:
  - {name: Good, active: false}
  - name: NoText
    components: [{type: GameOverManager2, ActivateObjectGood: {path: Good}}]
  - name: NoReward
    components: [{type: TextMesh}, {type: GameOverManager2, ActivateObjectGood: {path: Good}}]
)");
  frames(2);
  // Two frames, two failures: the verdict is not marked as done when it fails.
  EXPECT_EQ(capture.count("object \"NoText\" has no TextMesh to show the text on"), 2u);
  EXPECT_EQ(text("NoReward"), "Nice ! You're dead 0 time") << "the text comes before the rewards";
  EXPECT_FALSE(active("Good")) << "ActivateObject is missing, so the step before it failed";
}

// Every activator counts into its managers when its object becomes active; only RuneActivator counts down.
TEST_F(CountersTest, ActivatorsCountActivationsAndRuneActivatorCountsActiveRunes) {
  struct Case {
    const char* activator;
    std::vector<const char*> managers;
    // RuneActivator goes +1, -1, +1 and ends at 1, where the others go +1, +1 and end at 2.
    float afterOnOffOn;  // starting at 0
    // Ending the scene takes the active object away, which brings RuneActivator from 1 down to 0.
    float afterSceneEnd;
  };
  const Case cases[] = {
      {"GameOverActivator2", {"GameOverManager2"}, 2, 2},
      {"PosterActivator", {"PosterManager", "PosterPreCount"}, 2, 2},
      {"BadScoreActivator", {"BadScoreManager"}, 2, 2},
      {"MiddleScoreActivator", {"MiddleScoreManager"}, 2, 2},
      {"TotalScoreActivator", {"TotalScoreManager"}, 2, 2},
      {"RuneActivator", {"RuneManager"}, 1, 0},
      {"RuneActivator2", {"RuneManager2"}, 2, 2},
  };
  for (const Case& c : cases) {
    for (const char* m : c.managers) classCounter(m) = 0;
    // The object starts inactive, so nothing is counted before the first setActive(true).
    start(std::string("objects: [{name: Thing, active: false, components: [{type: ") + c.activator + "}]}]");
    find("Thing").setActive(true);
    frames(1);
    find("Thing").setActive(false);
    frames(1);
    find("Thing").setActive(true);
    // No frame runs after the last activation: the count has to change within setActive itself.
    for (const char* m : c.managers) EXPECT_EQ(classCounter(m), c.afterOnOffOn) << c.activator << " into " << m;
    // Starting an empty scene is what ends the one before it.
    start("objects: []");
    for (const char* m : c.managers) EXPECT_EQ(classCounter(m), c.afterSceneEnd) << c.activator << " after its scene";
  }
}

TEST_F(CountersTest, DeathsAddUpOverTwoChapterScenes) {
  // Zeroed once only; the two scenes that follow must add to the same counter.
  classCounter("GameOverManager2") = 0;
  const char* gameOver = "objects: [{name: GameOver, components: [{type: GameOverActivator2}]}]";
  start(gameOver, "chapter3");  // the scene starts with the game-over object active
  frames(1);
  start(gameOver, "chapter4");
  frames(1);
  start("objects: [{name: Verdict, components: [{type: TextMesh}, {type: GameOverManager2}]}]", "end");
  frames(1);
  EXPECT_EQ(text("Verdict"), "Not bad, You're dead 2 times");
}

TEST_F(CountersTest, TargetManagersActOnTheirCountersReachingTheTarget) {
  struct Case {
    const char* manager;
    float counter, endCounter;
    bool startsActive, endsActive;
  };
  // The counter must equal the target: 6 for a target of 5 does nothing. RuneManagerHide hides its
  // object when the two match, here 0 and 0, while RuneReset hides it at 0 for a target of 5 as
  // well.
  const Case cases[] = {
      {"BadScoreManager", 5, 5, false, true},    {"BadScoreManager", 4, 5, false, false},
      {"MiddleScoreManager", 3, 3, false, true}, {"TotalScoreManager", 6, 5, false, false},
      {"RuneManager", 5, 5, false, true},        {"RuneManager2", 2, 2, false, true},
      {"RuneManagerHide", 0, 5, true, true},     {"RuneManagerHide", 0, 0, true, false},
      {"RuneReset", 0, 5, true, false},
  };
  for (const Case& c : cases) {
    classCounter(c.manager) = c.counter;
    // Prize starts in the state opposite to the one the manager would give it, so an action shows
    // as a change.
    start(std::string("objects:\n  - {name: Prize, active: ") + (c.startsActive ? "true" : "false") +
          "}\n  - name: Manager\n    components: [{type: " + c.manager +
          ", ActivateObject: {path: Prize}, EndCounter: " + std::to_string(c.endCounter) + "}]\n");
    frames(1);
    EXPECT_EQ(active("Prize"), c.endsActive) << c.manager << " at " << c.counter << " for " << c.endCounter;
  }
  classCounter("RuneManagerHide") = 0;
}

TEST_F(CountersTest, ScoreManagerScoresCollisionsWithObjectsTaggedCubeOnly) {
  struct Case {
    const char* tag;
    const char* text;
  };
  // 1 + 1.5 = 2.5 for a single hit. The tag is compared with its case, so "Cube" scores nothing.
  for (Case c : {Case{"cube", "Score: 2.5"}, Case{"Cube", "unchanged"}, Case{"Untagged", "unchanged"}}) {
    start(std::string(R"(
objects:
  - name: Canvas
    components: [{type: Text, text: unchanged}]
  - name: Floor
    position: [0, -0.5, 0]
    components:
      - {type: BoxCollider, size: [10, 1, 10]}
      - {type: ScoreManager, scoreText: {path: Canvas}, score: 1, cubeValue: 1.5}
  - name: Box
    tag: )") + c.tag + R"(
    position: [0, 2, 0]
    components: [{type: BoxCollider}, {type: Rigidbody}]
)");
    // 1.2 s for the box to fall onto the floor, whose top is at y = 0.
    frames(60, 0.02f);
    EXPECT_EQ(component<Text>("Canvas", "Text").text, c.text) << c.tag;
  }
}

// Two runs of the game: the counter starts again at 0 in each process.
TEST(CountersAcrossRuns, ANewProcessStartsCountingAfresh) {
  const auto dir = std::filesystem::temp_directory_path() / ("somnia-deaths-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // Both runs share one settings file and nothing is removed between them, so a counter that was
  // stored would show 2 deaths in the second run.
  for (int run = 0; run < 2; ++run) {
    nlohmann::json state = testing::runGame("deaths.yaml", dir / "settings.db", 5);
    EXPECT_EQ(testing::dumpedComponent(state, "Verdict", "TextMesh")["fields"]["text"], "Nice ! You're dead 1 time");
    EXPECT_EQ(state["settings"].size(), 0u) << "counters are never stored";
    EXPECT_EQ(state["classWide"]["counters"]["GameOverManager2"], 1.0) << "but the dump shows them";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace somnia
