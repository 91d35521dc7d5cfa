// The locomotion test scene with the chapter player rig, played headless with input timelines: walking by
// toggle and by looking down, up a ramp and stairs, into a wall; waypoint travel; the walkable area and its
// crate; and, in gameplay mode 2, walking in place with the body turning after the head.
#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

#include <glm/glm.hpp>

#include "app/headless_run.h"
#include "platform/store/settings_store.h"

namespace somnia {
namespace {

using nlohmann::json;

// Plays a whole scene through the headless runner and judges it by what the run leaves behind: the
// log on stdout and a JSON dump of the scene's state. The fixture's play method seeds a settings
// file, runs one timeline and returns both results as a single value. The gaze cases share one
// parameterised test and differ in timeline, length and check, while the walking-in-place test
// writes its own timeline. Checks see only the final state, so a case proves where things ended up
// and not how they got there.
const std::filesystem::path kTimelines = std::filesystem::path(LOCOMOTION_TESTS_DIR) / "timelines";
const std::string kScene = std::string(SOMNIA_CONTENT_DIR) + "/scenes/locomotion_test.yaml";

// The queries read straight from the parsed dump. A path or component type that is absent throws
// instead of giving a default, so a renamed object fails the test with its name in the message.
struct Outcome {
  std::string out;
  json state;
  // The returned reference points into `state`, so it is good only while this Outcome lives. If a
  // path occurs twice, the first entry wins.
  const json& object(const std::string& path) const {
    for (const json& o : state["objects"])
      if (o["path"] == path) return o;
    throw std::runtime_error("no object " + path + " in the state");
  }
  glm::vec3 position(const std::string& path) const {
    const json& p = object(path)["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
  }
  float yaw(const std::string& path) const { return object(path)["rotation"][1].get<float>(); }
  bool active(const std::string& path) const { return object(path)["activeSelf"].get<bool>(); }
  bool enabled(const std::string& path, const std::string& type) const {
    for (const json& c : object(path)["components"])
      if (c["type"] == type) return c["enabled"].get<bool>();
    throw std::runtime_error("no " + type + " on " + path);
  }
  std::vector<std::string> errors() const {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.find("] ERROR: ") != std::string::npos) found.push_back(line);
    return found;
  }
};

class LocomotionScene : public ::testing::Test {
 protected:
  LocomotionScene() {
    // The process id and test name keep concurrent runs apart. For a parameterised test the name
    // holds a slash, as in WithNoModeStoredTheRigWalksByGaze/LookDownClimbsTheStairs, so the path
    // gains a level and needs create_directories rather than create_directory.
    dir = std::filesystem::temp_directory_path() / ("somnia-locomotion-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  ~LocomotionScene() override { std::filesystem::remove_all(dir); }

  // The keys go into the settings file before the run begins. With none given the file is still
  // saved, and the run starts without a stored choice of mode.
  Outcome play(const std::filesystem::path& timeline, double seconds, std::map<std::string, int> keys = {}) {
    auto store = SettingsStore::open(dir / "settings.db");
    for (const auto& [key, value] : keys) store->setInt(key, value);
    store->save();
    // Lets go of the store first, so that the test is not holding the database while the run uses
    // the same file.
    store.reset();
    HeadlessOptions o;
    o.scene = kScene;
    o.seconds = seconds;
    o.inputFile = timeline.string();
    o.contentDir = SOMNIA_CONTENT_DIR;
    o.settingsFile = (dir / "settings.db").string();
    o.dumpStateFile = (dir / "state.json").string();
    Outcome run;
    ::testing::internal::CaptureStdout();
    const int status = runHeadless(o);
    run.out = ::testing::internal::GetCapturedStdout();
    // A function that returns a value cannot hold an ASSERT, so a failed run does not stop here; a
    // missing or broken dump then makes json::parse throw.
    EXPECT_EQ(status, 0) << run.out;
    std::ifstream in(o.dumpStateFile);
    run.state = json::parse(in);
    EXPECT_THAT(run.errors(), ::testing::IsEmpty());
    return run;
  }
  std::filesystem::path dir;
};

struct SceneCase {
  const char* name;
  const char* timeline;
  double seconds;
  std::function<void(const Outcome&)> check;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in SceneCase's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class GazeWalking : public LocomotionScene, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(GazeWalking, WithNoModeStoredTheRigWalksByGaze) {
  const SceneCase& c = GetParam();
  Outcome r = play(kTimelines / c.timeline, c.seconds);
  EXPECT_FALSE(r.active("Player/Body")) << "the walking-in-place body stays hidden";
  c.check(r);
}

INSTANTIATE_TEST_SUITE_P(
    LocomotionScene, GazeWalking,
    ::testing::Values(
        SceneCase{"ToggleWalkStopsAtTheWall", "toggle_walk_to_the_wall.yaml", 12,
                  [](const Outcome& r) {
                    EXPECT_TRUE(r.enabled("Player", "CharacterController"));
                    const glm::vec3 p = r.position("Player");
                    // 14 - 0.15 - 0.3 gives 13.55, so the body may end anywhere between 13.40 and
                    // 13.70.
                    EXPECT_NEAR(p.z, 14 - 0.15f - 0.3f, 0.15f) << "the wall's face less the body's radius";
                    EXPECT_NEAR(p.x, 0, 0.05f);
                  }},
        SceneCase{"LookDownWalksUpTheRampToTheLanding", "look_down_up_the_ramp.yaml", 15.5,
                  [](const Outcome& r) {
                    const glm::vec3 p = r.position("Player");
                    EXPECT_NEAR(p.x, -6, 0.3f);
                    EXPECT_GT(p.z, 11.0f);
                    EXPECT_NEAR(p.y, 2.0f, 0.2f) << "on the landing";
                  }},
        SceneCase{"LookDownClimbsTheStairs", "look_down_up_the_stairs.yaml", 11,
                  [](const Outcome& r) {
                    const glm::vec3 p = r.position("Player");
                    EXPECT_NEAR(p.x, 6, 0.3f);
                    EXPECT_GT(p.z, 7.4f);
                    EXPECT_NEAR(p.y, 0.9f, 0.15f) << "on top of the stairs";
                  }},
        SceneCase{"AGamepadStickWalksInTheViewsFrame", "gamepad_stick.yaml", 5,
                  [](const Outcome& r) {
                    const glm::vec3 p = r.position("Player");
                    EXPECT_NEAR(p.z, 3.0f, 0.1f) << "two seconds at 1.5 m/s";
                    EXPECT_NEAR(p.x, 0.75f, 0.1f) << "a second at half of it";
                  }},
        SceneCase{"TiltingTheHeadShiftsAndBanksTheRailCart", "rail_cart.yaml", 1,
                  [](const Outcome& r) {
                    const glm::vec3 p = r.position("Cart");
                    EXPECT_NEAR(p.x, -3.0f, 0.01f) << "sin(30) x 2 against the rail's right axis";
                    EXPECT_NEAR(p.z, 1.5f, 0.01f);
                    EXPECT_NEAR(r.object("Cart")["rotation"][2].get<float>(), 30.0f, 0.01f);
                  }},
        SceneCase{"WaypointsCarryThePlayerAroundTheRing", "waypoint_ring.yaml", 9,
                  [](const Outcome& r) {
                    const glm::vec3 p = r.position("Player");
                    EXPECT_NEAR(glm::distance(p, glm::vec3(3, 0, 3)), 0, 0.15f) << "W2 less its offset";
                    EXPECT_FALSE(r.active("Waypoints/W1"));
                    EXPECT_FALSE(r.active("Waypoints/W2"));
                    EXPECT_TRUE(r.active("Waypoints/W3"));
                    EXPECT_FALSE(r.active("Waypoints/W4"));
                  }},
        SceneCase{"TheWalkableAreaStopsThePlayerAtTheCratesEdge", "walkable_area.yaml", 21,
                  [](const Outcome& r) {
                    EXPECT_FALSE(r.enabled("Player", "CharacterController")) << "switched off by Navigate";
                    // The straight way to the point meets the crate, grown by the agent's radius, at (1.8, 18.5).
                    const glm::vec3 p = r.position("Player");
                    EXPECT_NEAR(p.x, 1.8f, 0.5f) << "at the crate's edge, not behind it";
                    EXPECT_NEAR(p.z, 18.5f, 0.5f);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Mode 2: the head looks 90 degrees right and the phone bobs at 2 Hz, as a player walking in place does.
TEST_F(LocomotionScene, WalkingInPlaceMovesTheBodyAlongTheHeadAndTurnsItAfterTheHead) {
  const std::filesystem::path timeline = dir / "walk_in_place.yaml";
  {
    // The inner block closes the stream, and so flushes the file, before play() hands its path to
    // the runner.
    std::ofstream t(timeline);
    t << "- {at: 0.2, head: {yaw: 90}}\n";
    // At 60 frames a second, frames 60 to 300 span 1 s to 5 s, which is eight cycles of 30 frames
    // each. The reading swings around -1 g, between about -1.45 and -0.55.
    for (int frame = 60; frame <= 300; ++frame) {
      const double time = frame / 60.0;
      t << "- {frame: " << frame << ", acceleration: [0, " << -1.0 + 0.45 * std::sin(2 * M_PI * 2 * time) << ", 0]}\n";
    }
    t << "- {frame: 301, acceleration: [0, -1, 0]}\n";
  }
  Outcome r = play(timeline, 7, {{"gameplaypref", 2}});
  EXPECT_TRUE(r.active("Player/Body"));
  EXPECT_TRUE(r.active("Player/Modes/Mode2"));
  EXPECT_FALSE(r.enabled("Player", "CharacterController")) << "the gaze walkers stand still";
  EXPECT_TRUE(r.enabled("Player/Body", "WalkingFilter_V2"));
  // x and z have to be exactly 0, while y is set against itself and so left open: the root stays
  // where it is and only the body below it travels.
  EXPECT_EQ(r.position("Player"), glm::vec3(0, 0, 0) + glm::vec3(0, r.position("Player").y, 0));
  const glm::vec3 body = r.position("Player/Body");
  EXPECT_GT(body.x, 1.5f) << "walked along the head's view";
  EXPECT_NEAR(body.z, 0, 0.3f);
  EXPECT_NEAR(r.yaw("Player/Body"), 60, 1) << "turned until the head is within 30 degrees";
  const glm::vec3 rig = r.position("Player/cardB");
  // The rig is a sibling of the body, not its child, so finding it 1.7 above the body shows that
  // it was carried along.
  EXPECT_NEAR(glm::distance(rig, body + glm::vec3(0, 1.7f, 0)), 0, 0.05f) << "the rig rides on the body";
}

}  // namespace
}  // namespace somnia
