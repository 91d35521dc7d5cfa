// The whole game from a fresh installation, played headless with a player's inputs only: the chain of the
// scenes' own timelines in whole_run_mode1.yaml, from the splash through the tutorial, New game, every
// chapter (a death in the chase, one in the lift), the waking and its verdicts, back to the beach and into
// the chapter menu with every chapter unlocked. It prints the scenes it went through and the stored times.
#include <gmock/gmock.h>
#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/headless_run.h"
#include "progress/counters.h"

namespace somnia {
namespace {

using nlohmann::json;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const std::filesystem::path kChain = std::filesystem::path(CHAPTERS_TESTS_DIR) / "whole_run_mode1.yaml";
constexpr double kLongEnough = 1800;  // seconds: the run ends earlier, in the chapter menu, which waits

struct Played {
  std::string out;
  json state;

  std::vector<std::string> scenes() const { return linesAfter("] scene: "); }
  std::vector<std::string> complaints() const {
    std::vector<std::string> found;
    for (const char* level : {"] ERROR: ", "] WARNING: "})
      for (const std::string& l : linesAfter(level)) found.push_back(level + 2 + l);
    return found;
  }
  // The frame in which the n-th visit (from 0) of a scene started.
  long startOf(const std::string& scene, int visit = 0) const {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.ends_with("] scene: " + scene) && visit-- == 0) return std::stol(line.substr(7));
    return -1;
  }
  const json& object(const std::string& path) const {
    for (const json& o : state["objects"])
      if (o["path"] == path) return o;
    throw std::runtime_error("no object " + path + " in the state");
  }
  std::string text(const std::string& path) const {
    for (const json& c : object(path)["components"])
      if (c["type"] == "TextMesh") return c["fields"]["text"];
    return "";
  }
  bool active(const std::string& path) const { return object(path)["activeInHierarchy"].get<bool>(); }
  double counter(const std::string& name) const { return state["classWide"]["counters"][name].get<double>(); }

 private:
  std::vector<std::string> linesAfter(const std::string& tag) const {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (auto at = line.find(tag); at != std::string::npos && line.starts_with("[frame ")) found.push_back(line.substr(at + tag.size()));
    return found;
  }
};

class WholeRun : public ::testing::Test {
 protected:
  WholeRun() {
    dir = std::filesystem::temp_directory_path() /
          ("somnia-whole-run-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~WholeRun() override { std::filesystem::remove_all(dir); }

  // From build index 0 on a settings file that does not exist yet, as on a first start.
  // A fresh start of the application: its counters at 0, no settings file yet.
  Played play(std::optional<long> frames) {
    const json counters = dumpClassCounters();
    for (auto it = counters.begin(); it != counters.end(); ++it) classCounter(it.key()) = 0;
    std::filesystem::remove(dir / "settings.db");
    HeadlessOptions o;
    o.inputFile = kChain.string();
    if (frames) o.frames = frames;
    else o.seconds = kLongEnough;
    o.contentDir = SOMNIA_CONTENT_DIR;
    o.settingsFile = (dir / "settings.db").string();
    o.dumpStateFile = (dir / "state.json").string();
    Played run;
    ::testing::internal::CaptureStdout();
    const int status = runHeadless(o);
    run.out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << run.out;
    std::ifstream in(o.dumpStateFile);
    run.state = json::parse(in);
    return run;
  }

  // The scenes the chain plans, in order.
  static std::vector<std::string> planned() {
    std::vector<std::string> scenes;
    for (const YAML::Node& step : YAML::LoadFile(kChain.string())["chain"]) scenes.push_back(step["scene"].as<std::string>());
    return scenes;
  }

  // A step whose timeline is not there yet cannot be played: name it.
  static std::string missingTimeline() {
    for (const YAML::Node& step : YAML::LoadFile(kChain.string())["chain"])
      if (step["timeline"] && !std::filesystem::exists(kChain.parent_path() / step["timeline"].as<std::string>()))
        return step["scene"].as<std::string>() + " (" + step["timeline"].as<std::string>() + ")";
    return "";
  }

  std::filesystem::path dir;
};

TEST_F(WholeRun, FromAFreshInstallThroughEveryChapterToTheChapterMenu) {
  if (std::string missing = missingTimeline(); !missing.empty())
    GTEST_SKIP() << "the whole run cannot be played yet: no timeline for " << missing;
  const Played r = play(std::nullopt);
  EXPECT_THAT(r.scenes(), ElementsAreArray(planned())) << r.out;
  EXPECT_THAT(r.complaints(), IsEmpty()) << r.out;

  // The deaths of the chase and the lift, counted across the run; the tutorial done, the game finished.
  EXPECT_EQ(r.counter("GameOverManager2"), 2);
  const json& settings = r.state["settings"];
  EXPECT_EQ(settings.value("tutorial", 0), 1);
  EXPECT_EQ(settings.value("EndGame", 0), 1);
  // Every chapter reached, so the chapter menu offers all five.
  for (int chapter = 1; chapter <= 5; ++chapter) {
    const std::string n = std::to_string(chapter);
    EXPECT_EQ(settings.value("chapter" + n, 0), 1) << "chapter" << n;
    EXPECT_TRUE(r.active("loadlevelMenu/Chapter" + n)) << "Chapter" << n << " is not offered";
    EXPECT_GT(settings.value("totaltimeChap" + n, 0.0), 10.0) << "totaltimeChap" << n;
  }
  EXPECT_GT(settings.value("totaltime", 0.0), 60.0);

  std::printf("The whole run, %zu scenes:\n", r.scenes().size());
  for (const std::string& scene : r.scenes()) std::printf("  %s\n", scene.c_str());
  std::printf("Stored times (s): run %.1f", settings.value("totaltime", 0.0));
  for (int chapter = 1; chapter <= 5; ++chapter)
    std::printf(", chapter %d %.1f", chapter, settings.value("totaltimeChap" + std::to_string(chapter), 0.0));
  std::printf("; deaths %.0f, posters %.0f\n", r.counter("GameOverManager2"), r.counter("PosterManager"));
}

// The same run stopped on the scoreboard of the waking: its verdicts are what the run did.
TEST_F(WholeRun, TheWakingJudgesTheRunAsItWasPlayed) {
  if (std::string missing = missingTimeline(); !missing.empty())
    GTEST_SKIP() << "the whole run cannot be played yet: no timeline for " << missing;
  const long ending = play(std::nullopt).startOf("08_reveil_fin");
  ASSERT_GT(ending, 0) << "the run never woke up";
  const Played r = play(ending + 600);
  ASSERT_EQ(r.scenes().back(), "08_reveil_fin");

  EXPECT_EQ(r.text("Scoreboard/Deaths"), "Not bad, You're dead 2 times");
  EXPECT_TRUE(r.active("Scoreboard/Rewards/Medal"));
  EXPECT_FALSE(r.active("Scoreboard/Rewards/Trophy"));
  EXPECT_FALSE(r.active("Scoreboard/Rewards/Skull"));

  // The posters the run looked at: one a chapter, and a poster found again after a death counts again.
  const int posters = static_cast<int>(r.counter("PosterManager"));
  ASSERT_GE(posters, 5) << "a poster a chapter";
  ASSERT_LE(posters, 8);
  const char* const verdicts[] = {"", "", "", "", "", "Excellent ! You found all 5 poster", "You found 6 poster", "You found 7 poster",
                                  "You found 8 poster"};
  EXPECT_EQ(r.text("Scoreboard/Posters"), verdicts[posters]);
  EXPECT_EQ(r.active("Scoreboard/Rewards/Frame"), posters == 5);
  EXPECT_FALSE(r.active("Scoreboard/Rewards/Stars"));
  EXPECT_EQ(r.state["settings"].value("EndGame", 0), 1);
}

}  // namespace
}  // namespace somnia
