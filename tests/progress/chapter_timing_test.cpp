/*
 * Checks how play time is formatted, shown and added up. Timers and displays meet only in the
 * settings store: a timer loads its key at start, adds the scaled frame time and saves every
 * frame, while a display reads its key every frame and writes the formatted time to the TextMesh
 * beside it. The fixture tests drive an engine inside this process. The ones at the end run whole
 * games against a settings file on disk, one of them in a child process that is killed, to show
 * that the times outlive the process.
 */
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <optional>

#include "progress/chapter_timing.h"
#include "progress/progress_fixture.h"
#include "progress/settings_keys.h"

namespace somnia {
namespace {

using ::testing::HasSubstr;

class ChapterTimingTest : public testing::ProgressTest {
 protected:
  // A scene with `count` objects carrying the timer class `type`.
  void startTimers(const std::string& type, int count = 1) {
    std::string yaml = "objects:\n";
    // Objects are named Timer0, Timer1 and so on, one timer component on each.
    for (int i = 0; i < count; ++i) yaml += "  - name: Timer" + std::to_string(i) + "\n    components: [{type: " + type + "}]\n";
    start(yaml, "chapter");
  }
};

// The time is rounded to whole milliseconds first and split afterwards: 59.9994 s becomes 59 999
// ms and shows 59 seconds, as the remaining 999 ms are dropped. A negative time carries its sign
// into each part that is not zero, so -61 s reads as -1 minute and -1 second.
TEST(PlayTimeFormat, ShowsHoursMinutesAndSecondsOfTheRoundedMilliseconds) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "00h:00m:00s"},
      {59.9994f, "00h:00m:59s"},
      {59.9996f, "00h:01m:00s"},  // 60 000 ms
      {3661.0f, "01h:01m:01s"},
      {90000.0f, "01h:00m:00s"},  // 25 hours: the whole day is dropped
      {-61.0f, "00h:-01m:-01s"},
      {-3661.0f, "-01h:-01m:-01s"},
      {-0.0004f, "00h:00m:00s"},  // rounds to no time at all
  };
  for (auto [seconds, expected] : cases) EXPECT_EQ(formatPlayTime(seconds), expected) << seconds;
}

TEST(PlayTimeFormat, ATimeThatIsNotANumberIsAFailureNotACrash) {
  // 3e38 is still a finite float, but its 3e41 milliseconds fit no integer type, so a check for
  // NaN and infinity alone would not catch it.
  for (float bad : {NAN, INFINITY, 3e38f}) EXPECT_THROW(formatPlayTime(bad), EngineFailure) << bad;
}

TEST_F(ChapterTimingTest, EachDisplayShowsItsOwnKeyOnItsTextEveryFrame) {
  // Each key gets its own multiple of 3661 s, for example 7322 s or 02h:02m:02s for the second, so
  // a display that read another's key would show the wrong text.
  for (size_t i = 0; i < std::size(kTimeDisplays); ++i) store().setFloat(kTimeDisplays[i].key, 3661.0f * (i + 1));
  store().save();
  std::string yaml = "objects:\n";
  for (const TimeDisplayRow& row : kTimeDisplays)
    yaml += std::string("  - name: ") + row.type + "\n    components: [{type: TextMesh}, {type: " + row.type + "}]\n";
  start(yaml, "scoreboard");
  frames(1);
  // One entry per row of kTimeDisplays in the same order; the loop below indexes by the size of
  // that table, so a new row needs a new entry here.
  const char* expected[] = {"01h:01m:01s", "02h:02m:02s", "03h:03m:03s", "04h:04m:04s", "05h:05m:05s", "06h:06m:06s"};
  for (size_t i = 0; i < std::size(kTimeDisplays); ++i) {
    EXPECT_EQ(text(kTimeDisplays[i].type), expected[i]) << kTimeDisplays[i].type;
    EXPECT_EQ(component<TimeDisplay>(kTimeDisplays[i].type, kTimeDisplays[i].type).timerFormatted(), expected[i]);
  }
  // Changed without save(): the display has to pick it up from the open store, not from the file.
  store().setFloat(keys::totaltime, 59.9996f);
  frames(1);
  EXPECT_EQ(text("scoreboardTimeText"), "00h:01m:00s") << "the store is read every frame";
}

TEST_F(ChapterTimingTest, AnAbsentTimeShowsZeroAndADisplayWithoutTextFailsEveryFrame) {
  start(R"(
objects:
  - name: Board
    components: [{type: TextMesh}, {type: scoreboardTimeTextChap3}]
  - name: Bare
    components: [{type: scoreboardTimeTextChap2}]
)");
  frames(3);
  EXPECT_EQ(text("Board"), "00h:00m:00s");
  // One failure per frame for Bare, while Board in the same scene is still updated.
  EXPECT_EQ(capture.count("object \"Bare\" has no TextMesh to show the text on"), 3u);
}

TEST_F(ChapterTimingTest, EachTimerClassAddsTheScaledFrameTimeToItsOwnKeyAndSavesEveryFrame) {
  for (const ChapterTimerRow& row : kChapterTimers) {
    // A starting value other than zero shows that the timer continues from the store: 100 + 12 *
    // 0.25 = 103.
    store().setFloat(row.key, 100.0f);
    store().save();
    startTimers(row.type);
    frames(12, 0.25f);
    EXPECT_FLOAT_EQ(savedFloat(row.key), 103.0f) << row.type << " loads its key at start and saves every frame";
    EXPECT_FLOAT_EQ(ChapterTimer::timerOf(row.type), 103.0f) << row.type;
    for (const ChapterTimerRow& other : kChapterTimers) {
      if (&other == &row) continue;
      // Rows earlier in the table have had their turn and keep 103, later ones are still at 0.
      // Comparing the addresses works because both rows belong to the same array.
      EXPECT_FLOAT_EQ(savedFloat(other.key), &other < &row ? 103.0f : 0.0f) << other.type;
    }
  }
}

TEST_F(ChapterTimingTest, TheTimerFollowsTheTimeScale) {
  struct Case {
    float timeScale;
    float seconds;  // after 10 frames of 0.1 s
  };
  for (Case c : {Case{1, 1.0f}, Case{0, 0}, Case{0.25f, 0.25f}}) {
    // The store outlives each start(), so the time of the case before must be cleared. Chapter n
    // has index n - 1.
    store().setFloat(keys::totaltimeChap[1 - 1], 0);
    engine.setTimeScale(c.timeScale);
    startTimers("ScoreboardTotaltime_chap1");
    frames(10, 0.1f);
    EXPECT_NEAR(savedFloat(keys::totaltimeChap[1 - 1]), c.seconds, 1e-5f) << "time scale " << c.timeScale;
  }
  engine.setTimeScale(1);
}

TEST_F(ChapterTimingTest, TwoInstancesOfOneClassAddTheFrameTimeTwice) {
  startTimers("ScoreboardTotaltime_chap2", 2);
  frames(10, 0.1f);
  // Both instances add to one shared time: 10 frames * 0.1 s * 2 = 2 s.
  EXPECT_NEAR(savedFloat(keys::totaltimeChap[2 - 1]), 2.0f, 1e-5f);
}

TEST_F(ChapterTimingTest, ANewRunZeroesOnlyTheRunTime) {
  store().setFloat(keys::totaltime, 50);
  store().setFloat(keys::totaltimeChap[3 - 1], 20);
  store().save();
  start("objects: [{name: Menu, components: [{type: LOADING_03_ACTIVE}]}]");
  // Gives the menu at most 200 frames (50 s) to load the next scene; if it never does, the
  // assertion below reports it instead of the loop running on. The scene started without a name is
  // expected to be called "menu".
  for (int i = 0; i < 200 && engine.scene().name() == "menu"; ++i) frames(1, 0.25f);
  ASSERT_EQ(engine.scene().name(), "Loading_03_intro");
  EXPECT_EQ(savedFloat(keys::totaltime), 0.0f);
  EXPECT_EQ(savedFloat(keys::totaltimeChap[3 - 1]), 20.0f);
}

// Chapter 3 played in two runs of the game on one settings file; the state dump shows the stored time.
TEST(ChapterTimesAcrossRuns, PlayingAChapterTwiceAddsBothPlays) {
  // The process id keeps test binaries running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("somnia-chapter3-" + std::to_string(::getpid()));
  // A file left behind under the same name would add its old time to the sums below.
  std::filesystem::remove_all(dir);
  const auto settings = dir / "settings.db";
  nlohmann::json first = testing::runGame("chapter3.yaml", settings, 60);
  EXPECT_NEAR(first["settings"]["totaltimeChap3"].get<double>(), 1.0, 1e-4);
  // The 60 frames before made 1 s; these 90 add 1.5 s at the same 1/60 s a frame, hence 2.5.
  nlohmann::json second = testing::runGame("chapter3.yaml", settings, 90);
  EXPECT_NEAR(second["settings"]["totaltimeChap3"].get<double>(), 2.5, 1e-4);
  EXPECT_NEAR(second["settings"]["totaltime"].get<double>(), 2.5, 1e-4);
  EXPECT_NEAR(second["classWide"]["timers"]["ScoreboardTotaltime_chap3"].get<double>(), 2.5, 1e-4);
  // The board shows the time saved up to the frame before its own: the timer stands after it in the scene.
  EXPECT_EQ(testing::dumpedComponent(second, "Scoreboard", "TextMesh")["fields"]["text"], "00h:00m:02s");
  std::filesystem::remove_all(dir);
}

// The scoreboard prefab in a room: every row shows its stored time and the verdicts their rewards.
TEST(ChapterTimesAcrossRuns, TheScoreboardShowsTheStoredTimesAndVerdicts) {
  const auto dir = std::filesystem::temp_directory_path() / ("somnia-scoreboard-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const auto settings = dir / "settings.db";
  {
    // The inner block ends this handle's life before the game opens the same file.
    auto store = SettingsStore::open(settings);
    store->setFloat(keys::totaltime, 2843.6f);
    store->setFloat(keys::totaltimeChap[1], 1375.9f);
    store->save();
  }
  std::string output;
  nlohmann::json state = testing::runGame("scoreboard_room.yaml", settings, 3, &output);
  EXPECT_EQ(output, "[frame 0] scene: scoreboard_room\n") << "no error or warning";
  auto shown = [&](const std::string& path) { return testing::dumpedComponent(state, path, "TextMesh")["fields"]["text"]; };
  // 2843.6 s is 47 min 23.6 s, and the fraction is dropped. Chapter 1 has no stored time and shows
  // zero.
  EXPECT_EQ(shown("Scoreboard/RunTime"), "00h:47m:23s");
  EXPECT_EQ(shown("Scoreboard/Chapter1Time"), "00h:00m:00s");
  EXPECT_EQ(shown("Scoreboard/Chapter2Time"), "00h:22m:55s");
  EXPECT_EQ(shown("Scoreboard/Deaths"), "Not bad, You're dead 2 times");
  EXPECT_EQ(shown("Scoreboard/Posters"), "Not Bad, You found 3/5 poster");
  for (const auto& object : state["objects"]) {
    const std::string path = object["path"];
    if (!path.starts_with("Scoreboard/Rewards/")) continue;
    // Checks the rewards that must stay off as well as the two kinds that must be on.
    EXPECT_EQ(object["activeSelf"], path.ends_with("Medal") || path.ends_with("Stars")) << path;
  }
  std::filesystem::remove_all(dir);
}

// A chapter played in a child process killed at some moment: the file keeps a time at least as late as the
// last frame the child had finished, and opens cleanly.
TEST(ChapterTimesAcrossRuns, AKilledGameKeepsTheTimeOfItsLastFinishedFrame) {
  const auto dir = std::filesystem::temp_directory_path() / ("somnia-killed-" + std::to_string(::getpid()));
  for (int framesBeforeKill : {1, 7, 40}) {
    std::filesystem::remove_all(dir);
    const auto file = dir / "settings.db";
    SettingsStore::open(file);  // made before the child, so that its creation is not what is measured
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Each side closes the pipe end it does not use. Once the parent has closed its write end, a
      // child that dies early makes read() return 0, which fails the assertion instead of blocking
      // for ever.
      close(pipeEnds[0]);
      Engine engine;
      engine.setSettings(SettingsStore::open(file));
      engine.startScene(std::make_unique<Scene>("chapter", 0));
      engine.scene().createObject("Timer").addComponent("ScoreboardTotaltime_chap4");
      // The child must not return into the test runner, so it loops until it is killed or its
      // write fails.
      for (long frame = 1;; ++frame) {
        engine.runFrame(0.25f);
        // The frame number goes out only after runFrame has returned, so a number the parent reads
        // stands for a finished frame.
        if (write(pipeEnds[1], &frame, sizeof frame) != sizeof frame) _exit(1);
      }
    }
    close(pipeEnds[1]);
    long finished = 0;
    while (finished < framesBeforeKill) ASSERT_EQ(read(pipeEnds[0], &finished, sizeof finished), (ssize_t)sizeof finished);
    kill(child, SIGKILL);
    // Waits until the child is really gone before the file is opened again.
    waitpid(child, nullptr, 0);
    close(pipeEnds[0]);
    // The default of -1 makes a missing key fail the comparison below.
    const float kept = SettingsStore::open(file)->getFloat(keys::totaltimeChap[4 - 1], -1.0f);
    // At least, not exactly: the child may have finished more frames between its report and the
    // kill.
    EXPECT_GE(kept, 0.25f * static_cast<float>(finished)) << "killed after frame " << finished;
    // 0.25 and its small multiples are exact in a float, so the remainder can be compared with
    // zero directly.
    EXPECT_EQ(std::fmod(kept, 0.25f), 0.0f) << "a whole frame's time, " << kept;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace somnia
