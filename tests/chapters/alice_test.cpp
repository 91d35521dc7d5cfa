// Alice's house (03_1_Alice) played through from its input timelines, in both gameplay modes, and its death.
#include <gmock/gmock.h>

#include "chapters/chapter_run.h"

namespace somnia::testing {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

struct AliceCase {
  const char* name;
  const char* timeline;
  int mode;
  double seconds;
  std::vector<std::string> scenes;
  double deaths;
};

void PrintTo(const AliceCase& c, std::ostream* os) { *os << c.name; }

class AlicePlay : public ChapterRun, public ::testing::WithParamInterface<AliceCase> {};

TEST_P(AlicePlay, ReachesTheNextSceneWithTheChaptersTimesStored) {
  const AliceCase& c = GetParam();
  ChapterOutcome r = play("03_1_Alice", c.timeline, c.seconds, {{"gameplaypref", c.mode}});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.scenes(), ElementsAreArray(c.scenes)) << r.out;
  EXPECT_THAT(r.lines("ERROR"), IsEmpty()) << r.out;
  EXPECT_THAT(r.lines("WARNING"), IsEmpty()) << r.out;
  EXPECT_EQ(r.deaths(), c.deaths);
  // Chapter 1's time and the run's were counted through the chapter and saved.
  EXPECT_GT(r.setting("totaltimeChap1"), 10.0f);
  EXPECT_GE(r.setting("totaltime"), r.setting("totaltimeChap1"));
}

INSTANTIATE_TEST_SUITE_P(
    Alice, AlicePlay,
    ::testing::Values(
        // Down the hall after her, the end door by gaze, her hand by gaze: the chase loads in the background.
        AliceCase{"GazeWalkingFollowsHerToTheParty", "03_1_Alice_mode1.yaml", 1, 44,
                  {"03_1_Alice", "Loading_04_course_poursuite"}, 0},
        AliceCase{"WalkingInPlaceFollowsHerToTheParty", "03_1_Alice_mode2.yaml", 2, 44,
                  {"03_1_Alice", "Loading_04_course_poursuite"}, 0},
        // The closet she warned of: counted as a death, and on through the chase's loading scene.
        AliceCase{"TheClosetIsADeathThatLeadsToTheChase", "03_1_Alice_taken.yaml", 1, 22,
                  {"03_1_Alice", "Loading_04_course_poursuite", "04_Course_Poursuite"}, 1}),
    [](const ::testing::TestParamInfo<AliceCase>& info) { return std::string(info.param.name); });

// Halfway down the hall each mode has moved the player its own way: the controller in mode 1, the walking
// body in mode 2 (the player object stays at the start).
TEST_F(ChapterRun, EachGameplayModeWalksTheHallItsOwnWay) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    ChapterOutcome r = play("03_1_Alice", mode == 1 ? "03_1_Alice_mode1.yaml" : "03_1_Alice_mode2.yaml", 12,
                            {{"gameplaypref", mode}});
    ASSERT_EQ(r.status, 0) << r.out;
    const nlohmann::json& body = r.object("Player/Body");
    const float playerZ = r.object("Player")["position"][2].get<float>();
    const float headZ = r.object("Player/cardB/Head")["position"][2].get<float>();
    EXPECT_EQ(body["activeSelf"].get<bool>(), mode == 2);
    EXPECT_GT(headZ, 8.0f);
    if (mode == 1) EXPECT_NEAR(playerZ, headZ, 0.5f);
    else EXPECT_LT(playerZ, 0.5f);
    // Walking past the nursery's door made her vanish and wait down the hall.
    EXPECT_FALSE(r.object("AliceDoorway")["activeSelf"].get<bool>());
  }
}

}  // namespace
}  // namespace somnia::testing
