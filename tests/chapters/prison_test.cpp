// Chapter 3, the prison: the cell and the ventilation duct, each played to its end in both gameplay modes and
// played to a death, with the player's own inputs only.
#include "chapters/headless_play.h"

namespace somnia::testing {
namespace {

using Prison = ChapterPlay;

TEST_P(Prison, PlaysThrough) {
  const ChapterCase& c = GetParam();
  Play run = playAndCheck(c, "totaltimeChap3");
  if (std::string(c.scene) == "05_1_Aeration_Prison" && c.deaths == 0) {
    EXPECT_EQ(run.counter("RuneManager"), 0) << "the lit runes stop counting when their scene ends";
  }
  if (c.deaths == 1 && run.scenes()[1] == "Loading_05_1_Prison") {
    EXPECT_EQ(run.stored("chapter3"), 1);
  }
}

// The cell's way out is the vent, and the only loader to the duct's loading scene is LOADING_05_GAMEOVER;
// a death in the cell sends the player back to the chapter's entry (LOADING_05_1_PRISON) to try the cell again.
INSTANTIATE_TEST_SUITE_P(
    Chapter3, Prison,
    ::testing::Values(
        ChapterCase{"CellByGazeWalking", "05_1_Aeration_Prison", "05_1_Aeration_Prison_mode1.yaml", 1, 24,
                    {"05_1_Aeration_Prison", "Loading_05_aeration", "05_Aeration_Prison"}, 0, 1},
        ChapterCase{"CellWalkingInPlace", "05_1_Aeration_Prison", "05_1_Aeration_Prison_mode2.yaml", 2, 24,
                    {"05_1_Aeration_Prison", "Loading_05_aeration", "05_Aeration_Prison"}, 0, 1},
        ChapterCase{"CellWithNoModeStoredWalksByGaze", "05_1_Aeration_Prison", "05_1_Aeration_Prison_mode1.yaml", 0,
                    24, {"05_1_Aeration_Prison", "Loading_05_aeration", "05_Aeration_Prison"}, 0, 1},
        ChapterCase{"CellTheGuardComesIn", "05_1_Aeration_Prison", "05_1_Aeration_Prison_death.yaml", 1, 70,
                    {"05_1_Aeration_Prison", "Loading_05_1_Prison", "05_1_Aeration_Prison"}, 1, 0},
        ChapterCase{"DuctByGazeWalking", "05_Aeration_Prison", "05_Aeration_Prison_mode1.yaml", 1, 27,
                    {"05_Aeration_Prison", "Loading_06_ascenseur", "06_Ascenseur"}, 0, 1},
        ChapterCase{"DuctClimbingInPlace", "05_Aeration_Prison", "05_Aeration_Prison_mode2.yaml", 2, 27,
                    {"05_Aeration_Prison", "Loading_06_ascenseur", "06_Ascenseur"}, 0, 1},
        ChapterCase{"DuctItComes", "05_Aeration_Prison", "05_Aeration_Prison_death.yaml", 1, 48,
                    {"05_Aeration_Prison", "Loading_05_aeration", "05_Aeration_Prison"}, 1, 0}),
    [](const ::testing::TestParamInfo<ChapterCase>& info) { return std::string(info.param.name); });

// The loading scenes of the chapter lead on by themselves after their waits.
TEST_F(Prison, LoadingScenesLeadIntoTheCellAndTheDuct) {
  for (const auto& [loading, next] : {std::pair{"Loading_05_1_Prison", "05_1_Aeration_Prison"},
                                      std::pair{"Loading_05_aeration", "05_Aeration_Prison"}}) {
    ChapterCase c{"loading", loading, "05_1_Aeration_Prison_death.yaml", 0, 5.5, {loading, next}, 0, 0};
    Play run = play(c);
    EXPECT_EQ(run.scenes(), c.scenes);
    EXPECT_THAT(run.problems(), ::testing::IsEmpty());
  }
}

}  // namespace
}  // namespace somnia::testing
