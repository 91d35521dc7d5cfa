// Chapter 4, the lift: played to the sewer's loading scene in both gameplay modes, and to a death.
#include "chapters/headless_play.h"

namespace somnia::testing {
namespace {

using Lift = ChapterPlay;

TEST_P(Lift, PlaysThrough) {
  const ChapterCase& c = GetParam();
  Play run = playAndCheck(c, "totaltimeChap4");
  EXPECT_EQ(run.state["timeScale"].get<double>(), 1.0) << "no slow motion is carried out of the lift";
  if (c.deaths == 1) {
    EXPECT_EQ(run.stored("chapter4"), 1);
  }
}

// The lift ends 70 s after its doors shut (LOADING_07_EGOUT), longer by the slowed seconds of the hands.
INSTANTIATE_TEST_SUITE_P(
    Chapter4, Lift,
    ::testing::Values(
        ChapterCase{"ByGazeWalking", "06_Ascenseur", "06_Ascenseur_mode1.yaml", 1, 85, {"06_Ascenseur", "Loading_07_egout"},
                    0, 1},
        ChapterCase{"WalkingInPlace", "06_Ascenseur", "06_Ascenseur_mode2.yaml", 2, 85, {"06_Ascenseur", "Loading_07_egout"},
                    0, 1},
        ChapterCase{"TheHandsClose", "06_Ascenseur", "06_Ascenseur_death.yaml", 1, 40,
                    {"06_Ascenseur", "Loading_06_ascenseur", "06_Ascenseur"}, 1, 0}),
    [](const ::testing::TestParamInfo<ChapterCase>& info) { return std::string(info.param.name); });

TEST_F(Lift, TheLoadingSceneLeadsIntoTheLift) {
  ChapterCase c{"loading", "Loading_06_ascenseur", "06_Ascenseur_death.yaml", 0, 5.5,
                {"Loading_06_ascenseur", "06_Ascenseur"}, 0, 0};
  Play run = play(c);
  EXPECT_EQ(run.scenes(), c.scenes);
  EXPECT_THAT(run.problems(), ::testing::IsEmpty());
  EXPECT_EQ(run.stored("chapter4"), 1);
}

}  // namespace
}  // namespace somnia::testing
