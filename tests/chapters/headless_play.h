#pragma once
// A chapter scene played headless with the real content and an input timeline of the player's own inputs:
// the scenes it went through, its log's errors and warnings, and its state dump at the end.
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
#include "progress/counters.h"
#include "platform/store/settings_store.h"

namespace somnia::testing {

struct Play {
  std::string out;
  nlohmann::json state;

  std::vector<std::string> scenes() const {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (auto at = line.find("] scene: "); at != std::string::npos && line.rfind("[frame ", 0) == 0)
        found.push_back(line.substr(at + 9));
    return found;
  }
  // Log lines of errors and warnings, as printed.
  std::vector<std::string> problems() const {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.find("] ERROR: ") != std::string::npos || line.find("] WARNING: ") != std::string::npos)
        found.push_back(line);
    return found;
  }
  float counter(const std::string& manager) const { return state["classWide"]["counters"][manager].get<float>(); }
  double stored(const std::string& key) const { return state["settings"].value(key, 0.0); }
  bool active(const std::string& path) const {
    for (const nlohmann::json& o : state["objects"])
      if (o["path"] == path) return o["activeSelf"].get<bool>();
    return false;
  }
};

// A run: the scene it starts in, the timeline (a file of tests/chapters/timelines), the stored gameplay mode
// (0: none stored), its length, the scenes it must go through in order, and the deaths and posters it adds.
struct ChapterCase {
  const char* name;
  const char* scene;
  const char* timeline;
  int mode;
  double seconds;
  std::vector<std::string> scenes;
  int deaths;
  int posters;
};

inline void PrintTo(const ChapterCase& c, std::ostream* os) { *os << c.name; }

class ChapterPlay : public ::testing::TestWithParam<ChapterCase> {
 protected:
  ChapterPlay() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = std::filesystem::temp_directory_path() / ("somnia-chapters-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::create_directories(dir);
  }
  ~ChapterPlay() override { std::filesystem::remove_all(dir); }

  Play play(const ChapterCase& c) {
    if (c.mode != 0) {
      auto store = SettingsStore::open(dir / "settings.db");
      store->setInt("gameplaypref", c.mode);
      store->save();
    }
    HeadlessOptions o;
    o.scene = c.scene;
    o.seconds = c.seconds;
    o.inputFile = (std::filesystem::path(CHAPTER_TIMELINES_DIR) / c.timeline).string();
    o.contentDir = SOMNIA_CONTENT_DIR;
    o.settingsFile = (dir / "settings.db").string();
    o.dumpStateFile = (dir / "state.json").string();
    Play run;
    ::testing::internal::CaptureStdout();
    runHeadless(o);
    run.out = ::testing::internal::GetCapturedStdout();
    if (std::ifstream in(o.dumpStateFile); in) run.state = nlohmann::json::parse(in);
    return run;
  }

  // Plays the case and checks what every chapter run must show: the scenes in order, a clean log, the deaths
  // and posters counted (class-wide counters outlive runs, so they are compared with their values before),
  // and the run's and the chapter's times stored. Prints the stored times.
  Play playAndCheck(const ChapterCase& c, const std::string& chapterKey) {
    const float deathsBefore = classCounter("GameOverManager2");
    const float postersBefore = classCounter("PosterManager");
    Play run = play(c);
    EXPECT_EQ(run.scenes(), c.scenes) << run.out;
    EXPECT_THAT(run.problems(), ::testing::IsEmpty());
    EXPECT_EQ(run.counter("GameOverManager2"), deathsBefore + c.deaths);
    EXPECT_EQ(run.counter("PosterManager"), postersBefore + c.posters);
    EXPECT_GT(run.stored("totaltime"), 0);
    EXPECT_GT(run.stored(chapterKey), 0);
    std::cout << c.name << ": " << ::testing::PrintToString(run.scenes()) << "; stored times: "
              << run.state["settings"].dump() << "\n";
    return run;
  }

  std::filesystem::path dir;
};

}  // namespace somnia::testing
