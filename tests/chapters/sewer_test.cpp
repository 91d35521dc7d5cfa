// Chapter 5, the sewer (07_Egout), and the waking (08_reveil_fin), played headless with the player's own
// inputs: walking by gaze (mode 1) and in place (mode 2) to the cart, steering the ride by head roll, the
// ladder out to the waking and back to the beach; the two deaths of the ride; the waking's slow start.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/headless_run.h"
#include "platform/store/settings_store.h"
#include "progress/counters.h"

namespace somnia {
namespace {

using nlohmann::json;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const std::filesystem::path kTimelines = std::filesystem::path(CHAPTERS_TESTS_DIR) / "timelines";

struct Outcome {
  std::string out;
  json state;

  std::vector<std::string> scenes() const { return after("] scene: "); }
  std::vector<std::string> complaints() const {
    std::vector<std::string> found = after("] ERROR: ");
    for (const std::string& w : after("] WARNING: ")) found.push_back(w);
    return found;
  }
  const json& object(const std::string& path) const {
    for (const json& o : state["objects"])
      if (o["path"] == path) return o;
    throw std::runtime_error("no object " + path + " in the state");
  }
  double counter(const std::string& name) const { return state["classWide"]["counters"][name].get<double>(); }
  double setting(const std::string& key) const { return state["settings"].value(key, 0.0); }

 private:
  std::vector<std::string> after(const std::string& tag) const {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (auto at = line.find(tag); at != std::string::npos) found.push_back(line.substr(at + tag.size()));
    return found;
  }
};

class SewerChapter : public ::testing::Test {
 protected:
  static double counter(const char* manager) { return classCounter(manager); }

  SewerChapter() {
    dir = std::filesystem::temp_directory_path() /
          ("somnia-sewer-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~SewerChapter() override { std::filesystem::remove_all(dir); }

  Outcome play(const std::string& scene, const std::string& timeline, double seconds, const std::map<std::string, int>& keys) {
    {
      auto store = SettingsStore::open(dir / "settings.db");
      for (const auto& [key, value] : keys) store->setInt(key, value);
      store->save();
    }
    HeadlessOptions o;
    o.scene = scene;
    o.seconds = seconds;
    if (!timeline.empty()) o.inputFile = (kTimelines / timeline).string();
    o.contentDir = SOMNIA_CONTENT_DIR;
    o.settingsFile = (dir / "settings.db").string();
    o.dumpStateFile = (dir / "state.json").string();
    Outcome run;
    ::testing::internal::CaptureStdout();
    const int status = runHeadless(o);
    run.out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << run.out;
    std::ifstream in(o.dumpStateFile);
    run.state = json::parse(in);
    return run;
  }

  std::filesystem::path dir;
};

struct SewerCase {
  const char* name;
  const char* timeline;
  int gameplaypref;
  double seconds;
  std::vector<std::string> scenes;
  double deaths;
};
void PrintTo(const SewerCase& c, std::ostream* os) { *os << c.name; }

class SewerPlay : public SewerChapter, public ::testing::WithParamInterface<SewerCase> {};

TEST_P(SewerPlay, GoesWhereThePlayerTakesIt) {
  const SewerCase& c = GetParam();
  // The counters are the process's, as in the game: count what this play adds.
  const double deathsBefore = counter("GameOverManager2"), postersBefore = counter("PosterManager");
  const Outcome r = play("07_Egout", c.timeline, c.seconds, {{"gameplaypref", c.gameplaypref}});
  EXPECT_THAT(r.scenes(), ElementsAreArray(c.scenes)) << r.out;
  EXPECT_THAT(r.complaints(), IsEmpty()) << r.out;
  EXPECT_EQ(r.counter("GameOverManager2") - deathsBefore, c.deaths);
  EXPECT_EQ(r.counter("PosterManager") - postersBefore, 1) << "the poster on the pillar";
  // The chapter's clock and the run's ran through the ride; no other chapter's did.
  EXPECT_GT(r.setting("totaltimeChap5"), 25.0);
  EXPECT_GE(r.setting("totaltime"), r.setting("totaltimeChap5"));
  EXPECT_EQ(r.setting("totaltimeChap4"), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Sewer, SewerPlay,
    ::testing::Values(
        // Past the grate and the poster to the cart; right, left, right round the hanged; up the ladder.
        SewerCase{"GazeWalkingRidesOutToTheWaking", "07_Egout_mode1.yaml", 1, 76, {"07_Egout", "08_reveil_fin"}, 0},
        SewerCase{"WalkingInPlaceRidesOutToTheWaking", "07_Egout_mode2.yaml", 2, 76, {"07_Egout", "08_reveil_fin"}, 0},
        // Sitting still in the cart: the first hanged shapes, and back through the chapter's loading scene.
        SewerCase{"TheHangedStopAPlayerWhoDoesNotSteer", "07_Egout_death.yaml", 1, 45, {"07_Egout", "Loading_07_egout", "07_Egout"}, 1},
        // Steering round them all but never climbing: the gears, and the sewer again from its start.
        SewerCase{"StayingOnTheCartFeedsItToTheGears", "07_Egout_gears.yaml", 1, 90, {"07_Egout", "07_Egout"}, 1}),
    [](const ::testing::TestParamInfo<SewerCase>& info) { return std::string(info.param.name); });

// The cart keeps to the rail and moves sideways only as far as the head's roll puts it.
TEST_F(SewerChapter, TheCartShiftsWithTheHeadsRollAndRidesOn) {
  const Outcome leaning = play("07_Egout", "07_Egout_mode1.yaml", 30, {{"gameplaypref", 1}});
  const json& cart = leaning.object("Ride/RailPoint/Cart");
  EXPECT_NEAR(cart["position"][0].get<float>(), 2.4f * 0.5f, 0.05f) << "leaning 30 degrees right";
  EXPECT_GT(cart["position"][2].get<float>(), 20.0f) << "the ride goes on along the rail";
  EXPECT_FALSE(leaning.object("Player").value("activeSelf", true)) << "the walking rig gives way to the rider";
}

// The climb's slow motion carries into the waking until the alarm clock rings (2 s of slowed time).
TEST_F(SewerChapter, TheWakingStartsSlowAndTheClockRingsTimeBack) {
  const Outcome r = play("07_Egout", "07_Egout_mode1.yaml", 75, {{"gameplaypref", 1}});
  ASSERT_EQ(r.scenes().back(), "08_reveil_fin") << r.out;
  EXPECT_FALSE(r.object("Alarm")["activeSelf"].get<bool>()) << "still slowed, the clock has not rung yet";
  EXPECT_LT(r.state["timeScale"].get<double>(), 1.0);
  const Outcome later = play("07_Egout", "07_Egout_mode1.yaml", 80, {{"gameplaypref", 1}});
  EXPECT_TRUE(later.object("Alarm")["activeSelf"].get<bool>());
  EXPECT_EQ(later.state["timeScale"].get<double>(), 1.0);
  EXPECT_EQ(later.setting("EndGame"), 1);
}

}  // namespace
}  // namespace somnia
