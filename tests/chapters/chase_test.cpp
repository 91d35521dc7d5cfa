// The chase (04_Course_Poursuite) played through from its input timelines, in both gameplay modes, and its
// two deaths, each returning through its own loading scene.
#include <gmock/gmock.h>

#include "chapters/chapter_run.h"

namespace somnia::testing {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

struct ChaseCase {
  const char* name;
  const char* timeline;
  int mode;
  double seconds;
  std::vector<std::string> scenes;
  double deaths;
};

void PrintTo(const ChaseCase& c, std::ostream* os) { *os << c.name; }

class ChasePlay : public ChapterRun, public ::testing::WithParamInterface<ChaseCase> {};

TEST_P(ChasePlay, ReachesTheNextSceneWithTheChaptersTimesStored) {
  const ChaseCase& c = GetParam();
  ChapterOutcome r = play("04_Course_Poursuite", c.timeline, c.seconds, {{"gameplaypref", c.mode}});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.scenes(), ElementsAreArray(c.scenes)) << r.out;
  EXPECT_THAT(r.lines("ERROR"), IsEmpty()) << r.out;
  EXPECT_THAT(r.lines("WARNING"), IsEmpty()) << r.out;
  EXPECT_EQ(r.deaths(), c.deaths);
  EXPECT_GT(r.setting("totaltimeChap2"), 15.0f);
  EXPECT_GE(r.setting("totaltime"), r.setting("totaltimeChap2"));
  EXPECT_EQ(r.setting("totaltimeChap1"), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Chase, ChasePlay,
    ::testing::Values(
        // Ahead of the thing past the blackout and the slow beat, the lock by gaze, through the door.
        ChaseCase{"GazeWalkingOutrunsItToThePrison", "04_Course_Poursuite_mode1.yaml", 1, 55,
                  {"04_Course_Poursuite", "Loading_05_1_Prison"}, 0},
        ChaseCase{"WalkingInPlaceOutrunsItToThePrison", "04_Course_Poursuite_mode2.yaml", 2, 46,
                  {"04_Course_Poursuite", "Loading_05_1_Prison"}, 0},
        // Standing still: it comes, and the chase starts again through Alice's loading scene.
        ChaseCase{"BeingCaughtReturnsThroughAlicesLoadingScene", "04_Course_Poursuite_caught.yaml", 1, 23,
                  {"04_Course_Poursuite", "Loading_04_course_poursuite_alice", "04_Course_Poursuite"}, 1},
        // The alcove's drop: back through the chapter's own loading scene.
        ChaseCase{"TheDropReturnsThroughTheChaptersLoadingScene", "04_Course_Poursuite_fall.yaml", 1, 44,
                  {"04_Course_Poursuite", "Loading_04_course_poursuite", "04_Course_Poursuite"}, 1}),
    [](const ::testing::TestParamInfo<ChaseCase>& info) { return std::string(info.param.name); });

// Once let out, the thing walks the mesh after the player and closes in on one who stops.
TEST_F(ChapterRun, TheThingHuntsAPlayerWhoStandsStill) {
  ChapterOutcome early = play("04_Course_Poursuite", "04_Course_Poursuite_caught.yaml", 9, {{"gameplaypref", 1}});
  ChapterOutcome later = play("04_Course_Poursuite", "04_Course_Poursuite_caught.yaml", 13, {{"gameplaypref", 1}});
  const auto gap = [](const ChapterOutcome& r) {
    return r.object("Player")["position"][2].get<float>() - r.object("Chaser")["position"][2].get<float>();
  };
  ASSERT_TRUE(early.object("Chaser")["activeSelf"].get<bool>()) << early.out;
  EXPECT_LT(gap(later), gap(early) - 3.0f);
  EXPECT_EQ(later.scenes().size(), 1u) << "caught too early:\n" << later.out;
}

}  // namespace
}  // namespace somnia::testing
